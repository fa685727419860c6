/*
 * Rewrites raw stack frames as readable lines. CleanStack hands each frame to
 * CleanMangledFunction, which splits it into module, symbol and offset, demangles the symbol and
 * lets lineOf lay out the name and its parameters. An empty string is the sign, passed up through
 * these steps, that a frame is to be dropped. The patterns and the set of dropped names are built
 * once, at first use.
 */
#include "diagnostics/StackCleaner.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace StackCleaner {

namespace {

// The run time's start-up and event-loop calls, and the throw hook that records stacks.
const QSet<QString> &droppedCalls()
{
    // Names stand here without parameter lists, because lineOf looks up only the part before the
    // parenthesis; every overload of a listed name is thus dropped.
    static const QSet<QString> names = {
        QStringLiteral("_start"),
        QStringLiteral("main"),
        QStringLiteral("__libc_start_main"),
        QStringLiteral("__libc_start_call_main"),
        QStringLiteral("Startup::_Main"),
        QStringLiteral("Startup::_NewAppInstance"),
        QStringLiteral("QCoreApplication::exec"),
        QStringLiteral("QGuiApplication::exec"),
        QStringLiteral("QApplication::exec"),
        QStringLiteral("QEventLoop::exec"),
        QStringLiteral("__cxa_throw"),
    };
    return names;
}

// Libraries of the run time whose unnamed frames say nothing to a reader.
bool isRuntimeLibrary(const QString &module)
{
    return module.startsWith(QLatin1String("libc.so")) ||
           module.startsWith(QLatin1String("ld-linux")) ||
           module.startsWith(QLatin1String("libstdc++")) ||
           module.startsWith(QLatin1String("libgcc_s"));
}

QString demangle(const QString &symbol)
{
    // The demangler allocates its result with malloc, hence std::free as the deleter. A symbol it
    // can't read, such as the plain C name "main", leaves a status other than 0 and is returned
    // unchanged.
    int status = -1;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol.toLatin1().constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : symbol;
}

QString shortenStandardNames(QString text)
{
    // This must come first: the long string type below is spelled without "__cxx11", so it would
    // not be found otherwise.
    text.replace(QLatin1String("std::__cxx11::"), QLatin1String("std::"));
    text.replace(QLatin1String("std::basic_string<char, std::char_traits<char>, "
                               "std::allocator<char> >"),
                 QLatin1String("std::string"));
    // For example, "{lambda(int)#1}" becomes "<lambda>".
    static const QRegularExpression lambda(QStringLiteral("\\{lambda\\([^)]*\\)#\\d+\\}"));
    text.replace(lambda, QStringLiteral("<lambda>"));
    return text;
}

// Where the parameter list of a demangled name begins: the "(" that matches its last ")".
qsizetype parameterListStart(const QString &name, qsizetype close)
{
    int depth = 0;
    // Walking back from the last ")" and counting depth skips inner pairs: in "f(void (*)(int))"
    // the result is the "(" right after "f". Unbalanced text gives -1.
    for (qsizetype i = close; i >= 0; --i) {
        if (name.at(i) == QLatin1Char(')'))
            ++depth;
        else if (name.at(i) == QLatin1Char('(') && --depth == 0)
            return i;
    }
    return -1;
}

QString readableType(QString type)
{
    type = type.trimmed();
    // Moves a trailing const to the front: "QString const&" becomes "const QString&", and the
    // pattern below then sets the blank, giving "const QString &".
    static const QRegularExpression trailingConst(QStringLiteral("^(.+?) const\\s*([&*]*)$"));
    const QRegularExpressionMatch m = trailingConst.match(type);
    if (m.hasMatch())
        type = QStringLiteral("const ") + m.captured(1) + m.captured(2);
    static const QRegularExpression pointer(QStringLiteral("\\s*([&*]+)$"));
    return type.replace(pointer, QStringLiteral(" \\1"));
}

// Very long template arguments make a line unreadable: they are shown as "<...>".
QString collapseTemplates(const QString &line)
{
    if (line.size() <= 160)
        return line;
    QString out;
    int depth = 0;
    for (const QChar c : line) {
        // Only the outermost brackets are kept, so "A<B<C>>::f" turns into "A<...>::f". A ">" at
        // depth 0, as in "operator->", is copied like other text.
        if (c == QLatin1Char('<') && depth++ == 0)
            out += QLatin1String("<...");
        else if (c == QLatin1Char('>') && depth > 0 && --depth == 0)
            out += c;
        else if (depth == 0)
            out += c;
    }
    return out;
}

QString lineOf(const QString &function)
{
    QString name = function;
    // The compiler's clone notes, such as " [clone .cold]", are removed before the parentheses are
    // searched, so they end up in neither the name nor the qualifiers.
    static const QRegularExpression clone(QStringLiteral("\\s*\\[clone [^\\]]*\\]"));
    name.remove(clone);
    const qsizetype close = name.lastIndexOf(QLatin1Char(')'));
    // "Foo::bar(int) const" splits into the path "Foo::bar", the parameter "int" and the
    // qualifiers " const". A name without parentheses is all path and is shown with "()".
    const qsizetype open = close < 0 ? -1 : parameterListStart(name, close);
    const QString path = open < 0 ? name.trimmed() : name.left(open).trimmed();
    if (droppedCalls().contains(path))
        return QString();
    const QString qualifiers = open < 0 ? QString() : name.mid(close + 1);
    const QStringList parameters =
        open < 0 ? QStringList() : ParseParams(name.mid(open + 1, close - open - 1));
    const QString list =
        parameters.isEmpty()
            ? QStringLiteral("()")
            : QStringLiteral("( ") + parameters.join(QStringLiteral(", ")) + QStringLiteral(" )");
    return collapseTemplates(shortenStandardNames(path + list + qualifiers));
}

} // namespace

QStringList ParseParams(const QString &parameters)
{
    QStringList types;
    QString current;
    int depth = 0;
    for (const QChar c : parameters) {
        if (c == QLatin1Char('<') || c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char('>') || c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        // Only a comma outside brackets ends a parameter: "QMap<int, QString>, int" gives two
        // entries, not three.
        if (c == QLatin1Char(',') && depth == 0) {
            types << readableType(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last parameter has no comma after it and is added here. An empty list or a lone "void"
    // adds nothing.
    if (!current.trimmed().isEmpty() && current.trimmed() != QLatin1String("void"))
        types << readableType(current);
    return types;
}

QString CleanMangledFunction(const QString &frame)
{
    // "/opt/app(_Z3foov+0x1c) [0x55]" yields the module path, the symbol "_Z3foov" and the offset
    // "0x1c". The offset and the address in brackets may both be absent.
    static const QRegularExpression form(QStringLiteral(
        "^(.*)\\(([^()+]*)(?:\\+(0x[0-9a-fA-F]+))?\\)\\s*(?:\\[0x[0-9a-fA-F]+\\])?$"));
    const QString text = frame.trimmed();
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) {
        // Only an address: nothing to read. Anything else is taken as a function name.
        if (text.isEmpty() || text.startsWith(QLatin1Char('[')))
            return QString();
        return lineOf(demangle(text));
    }
    const QString module = QFileInfo(m.captured(1)).fileName();
    const QString symbol = m.captured(2);
    // A frame without a symbol, such as "/opt/app(+0x1a2b)", is shown as "app+0x1a2b", unless it
    // lies in a runtime library.
    if (symbol.isEmpty()) {
        if (module.isEmpty() || isRuntimeLibrary(module))
            return QString();
        return module + QLatin1Char('+') + m.captured(3);
    }
    return lineOf(demangle(symbol));
}

QStringList CleanStack(const QStringList &frames)
{
    QStringList lines;
    for (const QString &frame : frames) {
        const QString line = CleanMangledFunction(frame);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace StackCleaner
