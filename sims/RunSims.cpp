#include "sims/RunSims.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "lists/TRatingList.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FreeSpace.h"
#include "platform/Locale.h"
#include "platform/Paths.h"
#include "platform/TByteBuffer.h"
#include "platform/TStringList.h"
#include "platform/TWorkAside.h"
#include "program/ProgramRun.h"
#include "program/TCommandLine.h"
#include "sims/TRatings.h"
#include "sims/TSimilarityRows.h"
#include "sims/WriteSimilarityFile.h"
#include "sims/WriteTopList.h"
#include "table/TZytoToolkit.h"

namespace orbitrelle {

namespace {

constexpr std::string_view kNotice =
    "Computes the users' and the items' similarity matrices from source data.\n"
    "Copyright (C) 2026 The Orbitrelle developers.\n"
    "This program comes with absolutely no warranty.\n"
    "You may use, copy and change it freely.\n";

constexpr std::string_view kUsage =
    "orbitrelle-sims sourcedata [--measure cosine|pearson|jaccard] [--lists] [--users FILE]\n"
    "                [--items FILE] [--digits N] [--undefined zero|empty] [--top K [--min S]]\n"
    "  sourcedata: input file name of source data matrix (users x items), or with --lists\n"
    "              of a rating list (user, item, value on each line)\n"
    "  --lists: sourcedata is a rating list\n"
    "  --measure: similarity measure, cosine when not given\n"
    "  --users: output file of users' similarities, sourcedata's stem + .users_sims.csv\n"
    "           (with --top .users_top.csv) when not given\n"
    "  --items: output file of items' similarities, sourcedata's stem + .items_sims.csv\n"
    "           (with --top .items_top.csv) when not given\n"
    "  --digits: significant digits of the similarities, 1 to 17; when not given, the\n"
    "            shortest text that reads back as the same number\n"
    "  --undefined: how an undefined similarity is written: zero, as 0, or empty, as an\n"
    "               empty cell; zero when not given (not with --top, which leaves it out)\n"
    "  --top: for each user and each item its K most similar others, as lines\n"
    "         a,b,similarity, in place of the matrices\n"
    "  --min: with --top, only the similarities above S\n"
    "  --help: prints this text; --version: prints the version\n";

constexpr std::string_view kNotDone =
    "\n"
    "Orbitrelle-sims did not compute the similarities.\n"
    "\n";

// 17 significant digits are enough to tell any two different doubles apart.
constexpr int kMostDigits = 17;

// The command line as given: empty optionals for what it leaves out.
struct TArguments {
    // Values stay text here: parsing judges the form of the line, and the Convert functions below
    // judge the values, with errors that quote the text.
    std::string SourceData;
    std::optional<std::string> Measure;
    std::optional<std::string> Users;
    std::optional<std::string> Items;
    std::optional<std::string> Digits;
    std::optional<std::string> Undefined;
    std::optional<std::string> Top;
    std::optional<std::string> Min;
    bool Lists = false;
};

enum class TCommand { Run, Usage, Help, Version };

// Usage for a command line that does not fit it: no source data or two, an unknown option, an
// option given twice or without its value, --min without --top or --undefined with it. --help and
// --version are answered wherever an option may stand, whatever follows them.
TCommand ParseArguments(const std::vector<std::string>& arguments, TArguments& parsed) {
    const TCommandLine::TRead read = TCommandLine()
                                         .Answer("--help")
                                         .Answer("--version")
                                         .Flag("--lists", parsed.Lists, TCommandLine::TRepeat::Once)
                                         .Value("--measure", parsed.Measure)
                                         .Value("--users", parsed.Users)
                                         .Value("--items", parsed.Items)
                                         .Value("--digits", parsed.Digits)
                                         .Value("--undefined", parsed.Undefined)
                                         .Value("--top", parsed.Top)
                                         .Value("--min", parsed.Min)
                                         .MostPositional(1)
                                         .Read(arguments);
    if (read.Answered) return *read.Answered == "--help" ? TCommand::Help : TCommand::Version;
    if (!read.Fits || read.Positional.empty()) return TCommand::Usage;
    if ((parsed.Min && !parsed.Top) || (parsed.Undefined && parsed.Top)) return TCommand::Usage;
    parsed.SourceData = read.Positional[0];
    return TCommand::Run;
}

TMeasure ConvertMeasure(const std::optional<std::string>& text) {
    return text ? MeasureNamed(*text) : TMeasure::Cosine;
}

TUndefined ConvertUndefined(const std::optional<std::string>& text) {
    if (!text) return TUndefined::Zero;
    for (const TUndefined undefined : {TUndefined::Zero, TUndefined::Empty}) {
        if (*text == UndefinedName(undefined)) return undefined;
    }
    throw EConvertError("undefined " + Quoted(*text) + " is none of zero, empty");
}

// 0 for the shortest text.
int ConvertDigits(const std::optional<std::string>& text) {
    if (!text) return 0;
    int digits = 0;
    if (!TryDecimalToInt(*text, digits) || digits < 1 || digits > kMostDigits)
        throw EConvertError("digits " + Quoted(*text) + " is not a whole number from 1 to " +
                            std::to_string(kMostDigits));
    return digits;
}

std::optional<TTopChoice> ConvertTop(const TArguments& arguments) {
    if (!arguments.Top) return std::nullopt;
    TTopChoice choice;
    if (!TryDecimalToInt(*arguments.Top, choice.Top) || choice.Top < 1)
        throw EConvertError("top " + Quoted(*arguments.Top) +
                            " is not a whole number from 1 to 2147483647");
    if (arguments.Min) {
        double above = 0;
        // The data's number syntax, but without the spaces that a field may have around it.
        const std::string& min = *arguments.Min;
        if (min.empty() || min.front() == ' ' || min.back() == ' ' ||
            !TryStrToFloat(min, DecimalSeparator(), above))
            throw EConvertError("min " + Quoted(*arguments.Min) + " is not a number");
        choice.Above = above;
    }
    return choice;
}

void ComputeStep(std::string_view step, std::string_view kind, TMeasure measure,
                 TUndefined undefined, const std::optional<TTopChoice>& top,
                 const TSparseMatrix& byFeature, const TSparseMatrix& byEntity,
                 const THashedStringList& names, const TSimilarityFrame& frame, int digits,
                 TFileWriter& writer, TConsole& console) {
    const std::string similarities = "the " + std::string(kind) + "' similarities";
    InStep("", "out of memory while computing " + similarities, [&] {
        console.PhaseStarted(step, "Computing " + similarities);
        if (top) {
            // Undefined similarities are NaN, which the list leaves out.
            const TSimilarityRows rows(measure, TUndefined::Empty, byFeature, byEntity);
            WriteTopList(writer, rows, names, frame.Corner, *top, digits, DecimalSeparator(),
                         console);
        } else {
            const TSimilarityRows rows(measure, undefined, byFeature, byEntity);
            WriteSimilarityFile(writer, rows, names, frame, digits, DecimalSeparator(), console);
        }
    });
}

// True when the two paths name one file: as text, as one existing file, or once followed through
// their links, made absolute and normal (two outputs that do not exist yet).
bool SamePath(const std::string& a, const std::string& b) {
    if (a == b || SameFile(a, b)) return true;
    // Links that cannot be followed are the writer's to refuse.
    const auto throughLinks = [](const std::string& path) {
        std::string followed = PathThroughLinks(path);
        return followed.empty() ? path : followed;
    };
    std::error_code error;
    // The outputs need not exist for this: from /work, out/../a.csv and a.csv both become
    // /work/a.csv. A path that cannot be made absolute counts as different.
    const std::filesystem::path first =
        std::filesystem::absolute(throughLinks(a), error).lexically_normal();
    if (error) return false;
    const std::filesystem::path second =
        std::filesystem::absolute(throughLinks(b), error).lexically_normal();
    return !error && first == second;
}

// The fewest bytes a similarity matrix of n names can take: every row its name, a separator
// and at least one digit for each of its n cells, and its line break.
std::uint64_t LeastMatrixBytes(std::uint64_t n) { return n * (2 * n + 2); }

// Raises Exception before anything is written when the two matrices cannot fit the free space
// where they go (both are written in full before either replaces an earlier file), so that a
// run that must fail does not first fill the disk.
void RefuseMatricesThatCannotFit(const std::string& usersPath, std::uint64_t users,
                                 const std::string& itemsPath, std::uint64_t items) {
    const std::optional<TFreeSpace> usersRoom = FreeSpaceFor(usersPath);
    const std::optional<TFreeSpace> itemsRoom = FreeSpaceFor(itemsPath);
    const auto refuse = [](const std::string& path, std::uint64_t need, std::uint64_t free) {
        throw Exception("The similarity files need at least " + ByteSizeText(need) + " (" +
                        std::to_string(need) + " bytes), but the folder of " + Quoted(path) +
                        " has " + ByteSizeText(free) + " free; --top K writes only the K most " +
                        "similar of each user and item.");
    };
    const std::uint64_t usersNeed = LeastMatrixBytes(users);
    const std::uint64_t itemsNeed = LeastMatrixBytes(items);
    if (usersRoom && itemsRoom && usersRoom->FileSystem == itemsRoom->FileSystem) {
        if (usersNeed + itemsNeed > itemsRoom->Bytes)
            refuse(itemsPath, usersNeed + itemsNeed, itemsRoom->Bytes);
        return;
    }
    if (usersRoom && usersNeed > usersRoom->Bytes) refuse(usersPath, usersNeed, usersRoom->Bytes);
    if (itemsRoom && itemsNeed > itemsRoom->Bytes) refuse(itemsPath, itemsNeed, itemsRoom->Bytes);
}

void RunSteps(const TArguments& arguments, TConsole& console) {
    const std::string& sourceData = arguments.SourceData;
    const TMeasure measure = ConvertMeasure(arguments.Measure);
    const int digits = ConvertDigits(arguments.Digits);
    const TUndefined undefined = ConvertUndefined(arguments.Undefined);
    const std::optional<TTopChoice> top = ConvertTop(arguments);
    const std::string usersPath = arguments.Users.value_or(
        ChangeFileExt(sourceData, top ? ".users_top.csv" : ".users_sims.csv"));
    const std::string itemsPath = arguments.Items.value_or(
        ChangeFileExt(sourceData, top ? ".items_top.csv" : ".items_sims.csv"));
    RefuseOverwritingInputs({usersPath, itemsPath}, {sourceData});
    if (!arguments.Users && !arguments.Items)
        RefuseNamingAfter(sourceData, "name the outputs with --users FILE and --items FILE");
    else if (!arguments.Users)
        RefuseNamingAfter(sourceData, "name the users' output with --users FILE");
    else if (!arguments.Items)
        RefuseNamingAfter(sourceData, "name the items' output with --items FILE");
    if (SamePath(usersPath, itemsPath))
        throw Exception("output file " + Quoted(itemsPath) + " would overwrite the output file " +
                        Quoted(usersPath));
    // A pair that an earlier run was killed in the middle of renaming is made whole (both as
    // they were) before anything else, whatever this run comes to.
    RecoverPairCommit(usersPath, itemsPath);

    console.Write("(1/4) Loading the following file.\n");
    WriteNameLine(console, sourceData);
    // The lines are freed once the ratings are made of them.
    const TRatings ratings =
        InStep(sourceData, "out of memory while loading " + Quoted(sourceData), [&] {
            if (arguments.Lists) {
                const TByteBuffer bytes =
                    ReadWholeFile(sourceData, TRatingList::InputCheck().get());
                return TRatings(TRatingList(bytes.View(), sourceData));
            }
            TStringList lines;
            lines.LoadFromFile(sourceData);
            return TRatings(lines);
        });
    console.Write("    ..... completed.\n");
    console.Write("\n");

    if (!top)
        RefuseMatricesThatCannotFit(usersPath, static_cast<std::uint64_t>(ratings.Users().Count()),
                                    itemsPath, static_cast<std::uint64_t>(ratings.Items().Count()));
    // Both files are written and flushed to disk in full before either replaces what stands at
    // its path; the users' file is flushed while the items' similarities are computed.
    TFileWriter usersFile(usersPath);
    TFileWriter itemsFile(itemsPath);
    ComputeStep("(2/4)", "users", measure, undefined, top, ratings.ByItem(), ratings.ByUser(),
                ratings.Users(), {"users", "user", sourceData}, digits, usersFile, console);
    // On a thread of its own when one can be had, else when waited for.
    TWorkAside usersFinished([&usersFile] { usersFile.Finish(); }, TWorkAside::TFallback::AtWait);
    ComputeStep("(3/4)", "items", measure, undefined, top, ratings.ByUser(), ratings.ByItem(),
                ratings.Items(), {"items", "item", sourceData}, digits, itemsFile, console);
    console.Write("\n");

    InStep("", "out of memory while saving the similarity files", [&] {
        console.Write("(4/4) Saving the following files.\n");
        WriteNameLine(console, usersPath);
        WriteNameLine(console, itemsPath);
        usersFinished.Wait();
        itemsFile.Finish();
        // Both new or both as they were, whether the naming fails or a signal comes.
        CommitBoth(usersFile, itemsFile);
    });
    console.Write("    ..... completed.\n");
    console.Write("\n");
    console.Write(top ? "Orbitrelle-sims successfully completed the similarity lists.\n"
                      : "Orbitrelle-sims successfully completed the similarity matrices.\n");
    console.Write("\n");
    console.Write(kRule);
}

}  // namespace

// Runs the program and returns its exit code. console carries the progress and messages of a run;
// output goes to Answer for the texts of --help and --version.
int RunSims(const std::vector<std::string>& arguments, TConsole& console, TConsole& output) {
    return RunReportingErrors(console, [&] {
        const std::string banner = "Orbitrelle-sims " +
                                   GetToolkit().GetFileVersion(ProgramFilePath()) + "\n" +
                                   std::string(kNotice);
        TArguments parsed;
        const TCommand command = ParseArguments(arguments, parsed);
        // Both answers return before the start block is written, with the exit code that Answer
        // gives.
        if (command == TCommand::Help) return Answer(console, output, kUsage);
        if (command == TCommand::Version) return Answer(console, output, banner);
        WriteStartBlock(console, banner);
        if (command == TCommand::Usage) {
            console.Write(kUsage);
            console.Write(kNotDone);
            console.Write(kRule);
            return 1;
        }
        RunSteps(parsed, console);
        return 0;
    });
}

}  // namespace orbitrelle
