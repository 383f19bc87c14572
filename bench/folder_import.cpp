// The folder import's scan and encoding against the plain name-ordered listing of the same
// folder: the scan may cost at most three listings, and its own work must grow linearly
// with the number of files.

#include "common/files.h"
#include "player/bridge/localmedia.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>

#include <unistd.h>

namespace {

// Names of the kind a music folder holds: blanks, punctuation, now and then an apostrophe
// or a letter beyond ASCII, and the extensions in mixed case.
QString mediaName(int index) {
    static constexpr std::array<QStringView, 8> kExtensions{u"mp3", u"MP3", u"ogg", u"wma",
                                                            u"flv", u"mp4", u"avi", u"Wav"};
    static constexpr std::array<QStringView, 4> kArtists{u"The Band", u"Ann's Trio",
                                                         u"M\u00FCller & Co", u"DJ_X"};
    return kArtists[index % kArtists.size()] + u" - Track " +
           QString::number(index).rightJustified(6, u'0') + u" (Live)." +
           kExtensions[index % kExtensions.size()];
}

constexpr std::array kSizes{1000, 3000, 10000, 30000, 100000};

// One folder of media files per size, made on first use and kept for the whole run.
QString folderOf(int files) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& folder = folders[files];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < files; ++i) {
            QFile file(folder->path() + u'/' + mediaName(i));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot make the benchmark's files in %s", qPrintable(folder->path()));
        }
    }
    return folder->path();
}

// Time per file, which stays flat when the cost grows linearly.
void countPerFile(benchmark::State& state) {
    state.counters["per_file"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

void NameOrderedListing(benchmark::State& state) {
    const QString folder = folderOf(int(state.range(0)));
    for (auto _ : state) {
        QStringList names = lyravo::listFolderFiles(folder);
        benchmark::DoNotOptimize(names);
    }
    countPerFile(state);
}

// Each iteration also lists the folder once, untimed, right after the import: the ratio
// of the two, taken side by side, holds even when the machine's load drifts.
void FolderImport(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const QString folder = folderOf(int(state.range(0)));
    const QString importdir = folder + u'/';
    Clock::duration importing{};
    Clock::duration listing{};
    qsizetype chars = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::optional<lyravo::FolderLists> lists =
            lyravo::scanFolder(importdir, [] { return true; });
        benchmark::DoNotOptimize(lists);
        importing += Clock::now() - start;
        chars = lists->urls.size() + lists->names.size();

        state.PauseTiming();
        const Clock::time_point listStart = Clock::now();
        QStringList names = lyravo::listFolderFiles(folder);
        benchmark::DoNotOptimize(names);
        listing += Clock::now() - listStart;
        state.ResumeTiming();
    }
    state.counters["chars"] = double(chars);
    state.counters["vs_listing"] =
        std::chrono::duration<double>(importing) / std::chrono::duration<double>(listing);
    countPerFile(state);
}

// The scan's own work, without the file system: linear in the number of files.
void FolderEncoding(benchmark::State& state) {
    const QString importdir = folderOf(int(state.range(0))) + u'/';
    const QStringList files = lyravo::listFolderFiles(importdir);
    for (auto _ : state) {
        std::optional<lyravo::FolderLists> lists =
            lyravo::folderLists(importdir, files, [] { return true; });
        benchmark::DoNotOptimize(lists);
    }
    countPerFile(state);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    for (const int files : kSizes)
        benchmark->Arg(files);
    benchmark->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

BENCHMARK(NameOrderedListing)->Apply(sizes);
BENCHMARK(FolderImport)->Apply(sizes);
BENCHMARK(FolderEncoding)->Apply(sizes);

} // namespace

// Every folder is made, and the made files written out, before anything is timed: the
// file system's own work after creating 100 000 files must not fall into the first
// benchmark's time.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const int files : kSizes)
        folderOf(files);
    ::sync();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
