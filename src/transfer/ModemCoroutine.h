#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ModemCoroutineDetail {

struct FinalAwaiter
{
    bool await_ready() noexcept { return false; }
    template<typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> handle) noexcept
    {
        const std::coroutine_handle<> next = handle.promise().continuation;
        return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
};

struct PromiseBase
{
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

template<typename T>
struct ValuePromise : PromiseBase
{
    std::optional<T> value;
    void return_value(T v) { value = std::move(v); }
    T take() { return std::move(*value); }
};

struct VoidPromise : PromiseBase
{
    void return_void() {}
    void take() {}
};

} // namespace ModemCoroutineDetail

// A lazy coroutine of the transfer protocols: it starts when awaited (or resumed by its owner)
// and, once ended, hands control straight back to its awaiter. The protocol suspends only at its
// ModemLink's waits, so a chain parks at one point; destroying the outermost destroys them all.
template<typename T>
class ModemCoroutine
{
public:
    struct promise_type : std::conditional_t<std::is_void_v<T>, ModemCoroutineDetail::VoidPromise,
                                             ModemCoroutineDetail::ValuePromise<T>>
    {
        ModemCoroutine get_return_object()
        {
            return ModemCoroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    ModemCoroutine() = default;
    explicit ModemCoroutine(Handle handle)
        : m_handle(handle)
    {}
    ModemCoroutine(ModemCoroutine &&other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {}
    // The one it held is destroyed with other.
    ModemCoroutine &operator=(ModemCoroutine other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~ModemCoroutine()
    {
        if (m_handle)
            m_handle.destroy();
    }

    bool done() const { return !m_handle || m_handle.done(); }
    // Runs the coroutine from its start (owner's use: the outermost one of a chain).
    void start() { m_handle.resume(); }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        m_handle.promise().continuation = awaiting;
        return m_handle;
    }
    // The result; rethrows what escaped the body.
    T await_resume()
    {
        if (m_handle.promise().error)
            std::rethrow_exception(m_handle.promise().error);
        return m_handle.promise().take();
    }

private:
    Handle m_handle;
};
