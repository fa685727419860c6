#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

// Every fuzz target's seed corpus, run through the same entry functions as the libFuzzer
// programs, and a short fixed-seed run of mutations of it: a broken rule or a sanitizer report
// ends the test as it would end a fuzzing run.
namespace {

QString corpusFolder(const char *target)
{
    return QStringLiteral(BRENVALE_FUZZ_CORPUS "/") + QLatin1String(target);
}

QList<QByteArray> corpusOf(const char *target)
{
    QList<QByteArray> inputs;
    const QDir dir(corpusFolder(target));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            inputs.append(file.readAll());
    }
    return inputs;
}

// The kinds of change a fuzzer makes first: a byte changed, inserted or removed, a cut, a
// piece repeated, two inputs spliced.
QByteArray mutated(const QByteArray &input, const QByteArray &other, QRandomGenerator &random)
{
    QByteArray out = input;
    const auto at = [&](qsizetype size) { return qsizetype(random.bounded(int(size + 1))); };
    switch (random.bounded(6)) {
    case 0:
        if (!out.isEmpty())
            out[qMin(at(out.size()), out.size() - 1)] = char(random.bounded(256));
        break;
    case 1:
        out.insert(at(out.size()), char(random.bounded(256)));
        break;
    case 2:
        if (!out.isEmpty())
            out.remove(qMin(at(out.size()), out.size() - 1), 1);
        break;
    case 3:
        out.truncate(at(out.size()));
        break;
    case 4:
        out += out.mid(at(out.size()));
        break;
    default:
        out = out.left(at(out.size())) + other.mid(at(other.size()));
        break;
    }
    return out;
}

int run(FuzzEntries::Entry entry, const QByteArray &input)
{
    return entry(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
}

class FuzzCorpus : public ::testing::TestWithParam<FuzzEntries::Target>
{
};

} // namespace

TEST_P(FuzzCorpus, SeedsAndTheirMutationsKeepEveryRule)
{
    const FuzzEntries::Target target = GetParam();
    const QList<QByteArray> seeds = corpusOf(target.name);
    ASSERT_GE(seeds.size(), 2) << corpusFolder(target.name).toStdString();
    for (const QByteArray &seed : seeds)
        EXPECT_EQ(run(target.run, seed), 0);
    EXPECT_EQ(run(target.run, QByteArray()), 0);
    QRandomGenerator random(20240305);
    for (int i = 0; i < 400; ++i) {
        QByteArray input = seeds.at(i % seeds.size());
        for (int n = 1 + int(random.bounded(4)); n > 0; --n)
            input = mutated(input, seeds.at(random.bounded(int(seeds.size()))), random);
        EXPECT_EQ(run(target.run, input.left(64 * 1024)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus,
                         ::testing::ValuesIn(FuzzEntries::targets().begin(),
                                             FuzzEntries::targets().end()),
                         [](const ::testing::TestParamInfo<FuzzEntries::Target> &info) {
                             return std::string(info.param.name);
                         });
