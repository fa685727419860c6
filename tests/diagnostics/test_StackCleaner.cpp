/*
 * Checks how raw stack frames become readable lines and how the stack of a throw is found again.
 * CleanMangledFunction turns one frame into a line, or into empty text when the frame is to be
 * dropped; CleanStack does this for a list and leaves the dropped ones out. ParseParams handles a
 * parameter list by itself. The last test joins the pieces: it throws, asks CallStack for the
 * recorded frames and cleans them.
 */
#include "diagnostics/CallStack.h"
#include "diagnostics/StackCleaner.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(StackCleaner, FramesAsTheCLibraryPrintsThem)
{
    // A frame reads module(symbol+offset) [address], and the symbol is what gets demangled: in the
    // first case "Ebb" stands for two bool parameters. Demangled names are then shortened further:
    // a lambda loses its number and signature, the library's long string type becomes std::string,
    // and a ".cold" suffix disappears. Text that isn't a frame is taken as a bare function name
    // and gets empty parentheses.
    const QList<QPair<QString, QString>> cases = {
        {"/opt/brenvale/brenvale(_ZN7winTerm16RetrieveSettingsEbb+0x1c) [0x55d5c0a1b2c3]",
         "winTerm::RetrieveSettings( bool, bool )"},
        {"/opt/brenvale/brenvale(_ZNK7winTerm11WindowTitleEv+0x9) [0x55d5c0a1b2c3]",
         "winTerm::WindowTitle() const"},
        {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6(_ZN7QObject5eventEP6QEvent+0x12f) [0x7f0]",
         "QObject::event( QEvent * )"},
        {"brenvale(_ZN3App12ErrorMessageERK7QStringS2_S2_P17ErrorReportTargetbi+0x40) [0x1]",
         "App::ErrorMessage( const QString &, const QString &, const QString &, "
         "ErrorReportTarget *, bool, int )"},
        {"brenvale(_ZZN7winTerm21ConnectionTimerActionEvENKUliE_clEi+0x4) [0x1]",
         "winTerm::ConnectionTimerAction()::<lambda>::operator()( int ) const"},
        {"brenvale(_Z3fooRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE+0x4) [0x1]",
         "foo( const std::string & )"},
        {"brenvale(_ZN7winTerm16RetrieveSettingsEbb.cold+0x5) [0x1]",
         "winTerm::RetrieveSettings( bool, bool )"},
        // A frame of the program without a name keeps its place for the debugger.
        {"/opt/brenvale/brenvale(+0x4f21a) [0x55d5c0a1b2c3]", "brenvale+0x4f21a"},
        {"a C function name", "a C function name()"},
    };
    for (const auto &[frame, line] : cases)
        EXPECT_EQ(StackCleaner::CleanMangledFunction(frame), line) << frame.toStdString();
}

TEST(StackCleaner, TheRunTimesOwnCallsAreDropped)
{
    // Frames go for different reasons: a C library frame even without a symbol, unlike an unnamed
    // frame of the program; start-up, event loop and throw functions by name; and a bare address
    // or empty text because there is nothing to show.
    const QStringList dropped = {
        "/lib/x86_64-linux-gnu/libc.so.6(+0x271ca) [0x7f3e]",
        "/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85) [0x7f3e]",
        "/opt/brenvale/brenvale(_start+0x21) [0x55d5]",
        "/opt/brenvale/brenvale(main+0x20) [0x55d5]",
        "/opt/brenvale/brenvale(_ZN7Startup5_MainEiPPc+0x9b) [0x55d5]",
        "/opt/brenvale/brenvale(_ZN7Startup15_NewAppInstanceEv+0x9b) [0x55d5]",
        "/usr/lib/libQt6Core.so.6(_ZN16QCoreApplication4execEv+0x99) [0x7f3e]",
        "/usr/lib/libQt6Core.so.6(_ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE+0x1) [0x7]",
        "/opt/brenvale/brenvale(__cxa_throw+0x4e) [0x55d5]",
        "[0x7f3e]",
        "",
    };
    for (const QString &frame : dropped)
        EXPECT_EQ(StackCleaner::CleanMangledFunction(frame), "") << frame.toStdString();
    EXPECT_TRUE(StackCleaner::CleanStack(dropped).isEmpty());
    // A wanted frame between two dropped ones comes out alone, with no empty lines in place of the
    // others.
    EXPECT_EQ(StackCleaner::CleanStack(QStringList{dropped[0],
                                                   "brenvale(_ZN3App6DoQuitEv+0x1) "
                                                   "[0x1]",
                                                   dropped[3]}),
              QStringList{"App::DoQuit()"});
}

TEST(StackCleaner, ParameterTypes)
{
    // Commas inside angle brackets or parentheses don't separate parameters, so the QMap case
    // gives two types and not three. A trailing const moves to the front, and a space is put
    // before a reference or pointer sign. Both empty text and "void" mean no parameters.
    const QList<QPair<QString, QStringList>> cases = {
        {"", {}},
        {"void", {}},
        {"int", {"int"}},
        {"QString const&, int*", {"const QString &", "int *"}},
        {"QMap<QString, int> const&, char const*", {"const QMap<QString, int> &", "const char *"}},
        {"std::function<void (int, int)>&&", {"std::function<void (int, int)> &&"}},
    };
    for (const auto &[parameters, types] : cases)
        EXPECT_EQ(StackCleaner::ParseParams(parameters), types) << parameters.toStdString();
}

// Must not be inlined, or it would have no frame of its own. It also stays outside the anonymous
// namespace, which would otherwise become part of the name expected below.
[[gnu::noinline]] void stackCleanerThrowsHere()
{
    throw std::runtime_error("recorded");
}

// The throw hook keeps the stack of the throw, found again by the exception it belongs to.
TEST(StackCleaner, TheStackOfAThrowIsRecorded)
{
    // Keeps the exception alive after the handler is left, so its stack can still be looked up by
    // it.
    std::exception_ptr caught;
    try {
        stackCleanerThrowsHere();
    } catch (...) {
        caught = std::current_exception();
    }
    const QStringList frames = CallStack::ofException(caught);
    ASSERT_FALSE(frames.isEmpty());
    const QStringList lines = StackCleaner::CleanStack(frames);
    ASSERT_FALSE(lines.isEmpty());
    // The first line left after cleaning has to be the throwing function, with nothing of the
    // throw mechanism above it.
    EXPECT_EQ(lines[0], "stackCleanerThrowsHere()") << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains("TheStackOfAThrowIsRecorded"));
    // An exception made without a throw has no recorded stack.
    EXPECT_TRUE(CallStack::ofException(std::make_exception_ptr(std::runtime_error("x"))).isEmpty());
}
