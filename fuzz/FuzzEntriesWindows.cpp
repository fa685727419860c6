// Entry function for the window registry: windows registered, closed, destroyed without
// closing and renamed in any order, and every lookup between the steps.
#include "FuzzEntries.h"
#include "FuzzSupport.h"

#include "stores/TerminalStore.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include <memory>

namespace {

using namespace FuzzSupport;

// Widgets need an application; the fuzzing programs make one, the tests have theirs.
void ensureApplication()
{
    // An application that already exists is used as it is, since Qt allows only one per process.
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so all three are static and live as long as
    // the application does.
    static int argc = 1;
    static char name[] = "fuzz_windowlist";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// What the registry must say: the windows registered and not gone, with their identifiers.
struct Model
{
    // Windows in order of registration, so a position here is the index the store must use. The
    // pointers are not owned.
    QList<QWidget *> order;
    QHash<QWidget *, int> ids;

    // Does nothing for a window that was never registered or is already forgotten, so callers need
    // not check.
    void forget(QWidget *window)
    {
        order.removeAll(window);
        ids.remove(window);
    }
};

void checkLookups(const TerminalStore &store, const Model &model, InputReader &input)
{
    FUZZ_CHECK(store.Count() == model.order.size());
    // The range is -2 to 253, so negative indexes and ones past the end are tried as well as valid
    // ones.
    const qint64 index = qint64(input.byte()) - 2;
    const int id = store.ID(index);
    const bool inside = index >= 0 && index < model.order.size();
    FUZZ_CHECK(inside ? id == model.ids.value(model.order.at(index)) : id == -1);
    const QString name = store.WindowName(index);
    FUZZ_CHECK(inside ? name == TerminalStore::cleanedTitle(model.order.at(index))
                      : name.isEmpty());
    const qint64 wanted = qint64(input.byte()) - 2;
    QWidget *found = store.LookupWindow(wanted);
    // A hit must be a live window with the wanted identifier, and the next check demands that a
    // miss means no live window has it.
    FUZZ_CHECK(!found || (model.ids.contains(found) && model.ids.value(found) == wanted));
    FUZZ_CHECK(found || !model.ids.values().contains(int(wanted)));
    FUZZ_CHECK(store.IndexOfID(wanted) == (found ? model.order.indexOf(found) : -1));
    // Titles repeat among the eight names, so the model can't say which window is right, only that
    // a result must be a live one.
    QWidget *named = store.LookupWindow(QStringLiteral("w%1").arg(input.byte() % 8));
    FUZZ_CHECK(!named || model.ids.contains(named));
}

} // namespace

namespace FuzzEntries {

// Applies each step to the store and to a plain model, then compares the two after every step, so
// a disagreement shows up right where it starts.
int windowList(const uint8_t *data, size_t size)
{
    ensureApplication();
    InputReader input(bytesOf(data, size));
    TerminalStore store;
    Model model;
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int step = 0; step < 2000; ++step) {
        const uint8_t op = input.byte();
        // An exhausted reader gives 0, which is also a valid step, so the run ends only when
        // nothing is left to read either.
        if (op == 0 && input.rest().isEmpty())
            break;
        const size_t pick = windows.empty() ? 0 : input.byte() % windows.size();
        switch (op % 5) {
        case 0: {
            auto window = std::make_unique<QWidget>();
            window->setWindowTitle(QStringLiteral("w%1*").arg(input.byte() % 8));
            const int id = store.AddWindow(window.get());
            FUZZ_CHECK(id >= -1 && id <= 255);
            // A refusal is accepted only when all 256 identifiers, 0 to 255, are in use.
            FUZZ_CHECK(id >= 0 || model.order.size() == 256);
            if (id >= 0) {
                FUZZ_CHECK(!model.ids.values().contains(id));
                model.order.append(window.get());
                model.ids.insert(window.get(), id);
            }
            // A refused window is kept too, so later steps can close, rename or destroy one the
            // store does not hold.
            windows.push_back(std::move(window));
            break;
        }
        case 1: // closed: leaves the registry itself
            if (!windows.empty()) {
                // The widget stays alive in the list, so a later step may close the same window
                // again.
                store.RemoveWindow(windows[pick].get());
                model.forget(windows[pick].get());
            }
            break;
        case 2: // destroyed without closing
            if (!windows.empty()) {
                // The store is told nothing here and must notice the destruction by itself. The
                // model forgets first, while the pointer can still be read from the list.
                model.forget(windows[pick].get());
                windows.erase(windows.begin() + qsizetype(pick));
            }
            break;
        case 3:
            if (!windows.empty())
                windows[pick]->setWindowTitle(QStringLiteral(" w%1 ").arg(input.byte() % 8));
            break;
        default:
            break;
        }
        checkLookups(store, model, input);
    }
    return 0;
}

} // namespace FuzzEntries
