// Entry functions for the parsers of what clients and peers send: remote-control frames and
// their dispatch, HTTP requests, forms and host names, X/YMODEM blocks, chart text and D-Bus
// event items.
#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "core/TerminalSettings.h"

#include "automation/ScriptEngine.h"
#include "automation/ScriptEvent.h"
#include "charts/ChartDataExtractor.h"
#include "servers/HttpForm.h"
#include "servers/HttpOrigin.h"
#include "servers/HttpRequestReader.h"
#include "servers/OPCodes.h"
#include "servers/RemoteDispatcher.h"
#include "servers/RemoteFrameReader.h"
#include "transfer/ModemLink.h"
#include "transfer/ModemRun.h"
#include "transfer/ModemState.h"

#include <QDBusVariant>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>

namespace {

using namespace FuzzSupport;

// Opcodes that reach the application rather than a window; the fuzz runs without one.
bool reachesApplication(quint8 opcode)
{
    static const QStringList names = {"OP_NEW_WINDOW",
                                      "OP_LOAD_SETTING",
                                      "OP_GET_WINDOW_COUNT",
                                      "OP_GET_WINDOW_ID",
                                      "OP_GET_WINDOW_ID_FROM_NAME",
                                      "OP_GET_WINDOW_NAME",
                                      "OP_QUIT",
                                      "OP_VERSION",
                                      "OP_GET_FRONTMOST_WINDOW",
                                      "OP_RESCAN_SERIALPORTS",
                                      "OP_GET_SERIALPORT_COUNT",
                                      "OP_GET_SERIALPORT_NAME"};
    return names.contains(OPCodes::Name(opcode));
}

void checkAnswer(const Remote_Packet &request, const Remote_Packet &answer)
{
    FUZZ_CHECK(answer.PacketID == request.PacketID);
    FUZZ_CHECK(answer.TerminalID == 255);
    FUZZ_CHECK(answer.Data.size() <= Remote_Packet::maxData);
    const bool known = !OPCodes::Name(request.OPCode).isEmpty();
    if (!known)
        FUZZ_CHECK(answer.OPCode == OPCodes::ACK_BAD_OPCODE);
}

// Every frame read back from its own bytes is the same packet.
void checkRoundTrip(const Remote_Packet &packet)
{
    RemoteFrameReader again;
    const QList<Remote_Packet> back = again.feed(packet.frame(), 0);
    FUZZ_CHECK(back.size() == 1);
    FUZZ_CHECK(back.first().Data == packet.Data && back.first().OPCode == packet.OPCode &&
               back.first().PacketID == packet.PacketID &&
               back.first().TerminalID == packet.TerminalID);
}

HttpOrigin::ServerNames testNames()
{
    return HttpOrigin::namesFor(8080, false);
}

bool isName(QByteArrayView value)
{
    const QByteArray lower = value.toByteArray().toLower();
    return lower == "localhost:8080" || lower == "127.0.0.1:8080";
}

// Feeds the bytes in pieces whose sizes the input chooses; gives the number of pieces.
HttpRequestReader::Status feedInPieces(HttpRequestReader &reader, const QByteArray &bytes,
                                       InputReader &sizes)
{
    qsizetype at = 0;
    HttpRequestReader::Status status = reader.status();
    while (at < bytes.size()) {
        const qsizetype piece = 1 + sizes.byte() * 8;
        status = reader.feed(bytes.mid(at, piece));
        at += piece;
    }
    return status;
}

// The virtual line of a receive: the input's bytes come as the answer to each read; time runs
// on to the next wake when the receiver waits with nothing to read.
void runReceiver(ModemState &state, ModemLink &link, ModemRun &run, const QByteArray &line,
                 InputReader &sizes)
{
    qint64 now = 0;
    qsizetype at = 0;
    link.start(run.Run(), now);
    for (int steps = 0; steps < 200000 && !link.finished(); ++steps) {
        if (link.waiting() == ModemLink::Wait::Write)
            link.written(true);
        link.setNow(now);
        if (link.ready()) {
            link.resume();
            continue;
        }
        if (link.waiting() == ModemLink::Wait::Read && at < line.size()) {
            const qsizetype piece = 1 + sizes.byte() * 16;
            link.feed(line.mid(at, piece));
            at += piece;
            continue;
        }
        const qint64 wake = link.wakeAt();
        if (wake < 0)
            break;
        now = qMax(now + 1, wake);
    }
    if (!link.finished())
        link.stop();
    (void)state;
}

QVariant itemFrom(InputReader &input, QByteArray &rest)
{
    const auto take = [&](int count) {
        QByteArray bytes = rest.left(count);
        bytes.resize(count, '\0');
        rest.remove(0, count);
        return bytes;
    };
    switch (input.byte() % 8) {
    case 0: {
        double value = 0;
        std::memcpy(&value, take(8).constData(), 8);
        return value;
    }
    case 1: {
        qint64 value = 0;
        std::memcpy(&value, take(8).constData(), 8);
        return value;
    }
    case 2: {
        quint64 value = 0;
        std::memcpy(&value, take(8).constData(), 8);
        return value;
    }
    case 3:
        return bool(take(1).at(0) & 1);
    case 4:
        return QString::fromUtf8(take(input.byte() % 32));
    case 5:
        return take(input.byte() % 32);
    case 6:
        return QVariant::fromValue(QDBusVariant(QString::fromUtf8(take(input.byte() % 16))));
    default: {
        double value = 0;
        std::memcpy(&value, take(8).constData(), 8);
        return QVariant::fromValue(QDBusVariant(value));
    }
    }
}

} // namespace

namespace FuzzEntries {

// Remote-control frames, in pieces with times; each packet is dispatched with no window open.
int remoteFrames(const uint8_t *data, size_t size)
{
    InputReader input(bytesOf(data, size));
    const int timeoutMs = 1 + input.byte() * 8;
    const QByteArray stream = input.rest();
    RemoteFrameReader reader(timeoutMs);
    ScriptEngine engine;
    qint64 now = 0;
    qsizetype at = 0;
    InputReader pieces(stream);
    while (at < stream.size()) {
        const qsizetype piece = 1 + pieces.byte() * 4;
        now += pieces.byte();
        if (reader.timedOut(now))
            FUZZ_CHECK(reader.State() == 0);
        for (const Remote_Packet &packet : reader.feed(stream.mid(at, piece), now)) {
            FUZZ_CHECK(packet.Data.size() <= Remote_Packet::maxData);
            checkRoundTrip(packet);
            if (reachesApplication(packet.OPCode))
                continue;
            checkAnswer(packet, RemoteDispatcher::Answer(packet, engine, 102));
        }
        FUZZ_CHECK(reader.deadline() < 0 || reader.deadline() <= now + timeoutMs);
        at += piece;
    }
    return 0;
}

// One HTTP request, whole and in pieces: the same outcome; then its Host and Origin checks.
int httpRequest(const uint8_t *data, size_t size)
{
    InputReader input(bytesOf(data, size));
    const QByteArray request = input.rest();
    HttpRequestReader whole;
    const HttpRequestReader::Status status = whole.feed(request);
    HttpRequestReader split;
    InputReader sizes(request);
    FUZZ_CHECK(feedInPieces(split, request, sizes) == status);
    if (status == HttpRequestReader::Status::Failed) {
        const int failure = whole.failure();
        FUZZ_CHECK(failure == 400 || failure == 411 || failure == 413 || failure == 505);
        FUZZ_CHECK(split.failure() == failure);
    }
    if (status != HttpRequestReader::Status::Complete)
        return 0;
    FUZZ_CHECK(split.method() == whole.method() && split.body() == whole.body());
    FUZZ_CHECK(whole.body().size() <= HttpRequestReader::maxRequest);
    FUZZ_CHECK(whole.header("content-length").isEmpty() ||
               whole.body().size() == whole.header("content-length").trimmed().toLongLong());
    const bool same = HttpOrigin::sameServer(whole, testNames());
    const QByteArray host = whole.header("host");
    if (same && !host.isEmpty())
        FUZZ_CHECK(isName(host));
    return 0;
}

// The command form's fields and the quoted argument split.
int httpForm(const uint8_t *data, size_t size)
{
    const QByteArray body = bytesOf(data, size);
    HttpForm::Fields fields;
    if (HttpForm::ParseData(body, &fields)) {
        const QStringList arguments = HttpForm::SplitQuoted(fields.data, QStringLiteral(" "), true);
        FUZZ_CHECK(arguments.size() <= fields.data.size() + 1);
    }
    const QString text = QString::fromUtf8(body);
    // Without stripping, the pieces joined again are the text.
    const QStringList kept = HttpForm::SplitQuoted(text, QStringLiteral(" "), false);
    FUZZ_CHECK(kept.join(QLatin1Char(' ')) == text || text.isEmpty());
    const qsizetype found = HttpForm::InStrQuoted(1, text, QStringLiteral("&"));
    FUZZ_CHECK(found == 0 || (found >= 1 && text.at(found - 1) == QLatin1Char('&')));
    return 0;
}

// Host, Origin and Referer values: only the plain names of this server are taken.
int httpHost(const uint8_t *data, size_t size)
{
    const QByteArray value = bytesOf(data, size);
    const HttpOrigin::ServerNames names = testNames();
    if (HttpOrigin::namesServer(value, names))
        FUZZ_CHECK(isName(value));
    if (HttpOrigin::isServerOrigin(value, names))
        FUZZ_CHECK(value.startsWith("http://") && isName(value.mid(7)));
    if (HttpOrigin::isServerReferer(value, names)) {
        const QByteArray rest = value.mid(7);
        FUZZ_CHECK(value.startsWith("http://") && isName(rest.left(rest.indexOf('/'))));
    }
    // The same checks on a whole request that carries the value.
    HttpRequestReader reader;
    reader.feed("POST / HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: " + value +
                "\r\nContent-Length: 0\r\n\r\n");
    if (reader.status() == HttpRequestReader::Status::Complete &&
        HttpOrigin::sameServer(reader, names))
        FUZZ_CHECK(reader.header("origin").isEmpty() || isName(reader.header("origin").mid(7)));
    return 0;
}

// The plain X/YMODEM receiver against a sender made of the input's bytes, in virtual time:
// it ends, and what it writes stays inside the chosen folder.
int modemReceive(const uint8_t *data, size_t size)
{
    InputReader input(bytesOf(data, size));
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    ModemState state;
    state.mMode = 1 + input.byte() % 4;
    state.mRetry = 1 + input.byte() % 4;
    state.mTimeOut = 1 + input.byte() % 3;
    state.mTask = ModemState::ReceiveTask;
    const QString target =
        state.mMode == ModemState::YMODEM ? folder.path() : folder.filePath("received.bin");
    state.mFiles = QStringList{target};
    state.crc_mode = state.mMode != ModemState::XMODEM;
    state.wallClock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC); };
    const QByteArray line = input.rest();
    ModemLink link(state);
    ModemRun run(state, link);
    InputReader sizes(line);
    runReceiver(state, link, run, line, sizes);
    const QString inside = QDir(folder.path()).canonicalPath();
    if (!state.mFile.isEmpty()) {
        const QString file = QFileInfo(state.mFile).absoluteFilePath();
        FUZZ_CHECK(file.startsWith(folder.path() + QLatin1Char('/')) ||
                   file.startsWith(inside + QLatin1Char('/')));
    }
    qint64 written = 0;
    for (const QFileInfo &entry : QDir(folder.path()).entryInfoList(QDir::Files))
        written += entry.size();
    FUZZ_CHECK(written <= line.size());
    if (qEnvironmentVariableIsSet("FUZZ_TRACE"))
        std::fprintf(stderr, "mode %d status %lld written %lld log %s\n", state.mMode,
                     qint64(state.Status), written, qPrintable(state.Log.join(" | ").left(300)));
    return 0;
}

// The chart's points from received text: every trace has one value per point.
int chartExtract(const uint8_t *data, size_t size)
{
    InputReader input(bytesOf(data, size));
    ChartSettings settings = TerminalSettings().chart;
    settings.ChartXAxisDataSource = input.byte() % 3;
    settings.ChartXDataColumn = input.byte() % 4;
    settings.ChartTimeReference = input.byte() % 2;
    settings.ChartRestrictNoOfDatapoints = input.flag();
    settings.ChartNoOfDatapoints = 1 + input.byte();
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    const ChartDataExtractor extractor(settings, 10000, when, when);
    const QByteArray text = input.rest();
    const std::optional<ChartData> chart = extractor.extract(text);
    if (!chart)
        return 0;
    FUZZ_CHECK(chart->traceCount() >= 1);
    for (const auto &column : chart->columns)
        FUZZ_CHECK(column.size() == chart->pointCount());
    FUZZ_CHECK(chart->pointCount() <= text.size() + 1);
    QByteArray scratch;
    for (const QByteArrayView field : ChartDataExtractor::numericFields(text, scratch))
        FUZZ_CHECK(!field.isEmpty());
    return 0;
}

// D-Bus event items read as each kind of argument: a number is taken only when it is a whole
// number within the 64-bit range, and then exactly.
int dbusArguments(const uint8_t *data, size_t size)
{
    InputReader input(bytesOf(data, size));
    QByteArray rest = input.rest();
    for (int i = 0; i < 8 && !rest.isEmpty(); ++i) {
        const QVariant item = itemFrom(input, rest);
        const ScriptArg kind = ScriptArg(input.byte() % 8);
        try {
            const ScriptValue value = ScriptEventCodes::readItem(item, kind);
            const bool integer =
                kind == ScriptArg::Id || kind == ScriptArg::Integer || kind == ScriptArg::Mode;
            QVariant plain = item;
            if (plain.metaType() == QMetaType::fromType<QDBusVariant>())
                plain = plain.value<QDBusVariant>().variant();
            if (integer && plain.typeId() == QMetaType::Double)
                FUZZ_CHECK(double(std::get<qint64>(value)) == plain.toDouble());
        } catch (const ScriptEventError &) {
        }
    }
    return 0;
}

} // namespace FuzzEntries
