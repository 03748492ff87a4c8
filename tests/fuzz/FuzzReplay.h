#pragma once

// A fixed fuzz run for CI: every file of a corpus folder, then a fixed number of seeded
// mutations of them, each handed to LLVMFuzzerTestOneInput on this thread. The same
// arguments give the same inputs on every machine and under any load; libFuzzer's own
// loop does not, because its coverage feedback sees the timing of the plug-in's threads.
//
// A fuzz target starts it from LLVMFuzzerInitialize, with flags that libFuzzer ignores:
//   --replay=<corpus folder> [--dict=<libFuzzer dictionary>] [--mutations=N] [--seed=S]
//   [--max_len=N]
// An input that crashes is written to "crash-replay-<number>" in the working folder.

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace FuzzReplay
{
using Bytes = std::vector<uint8_t>;

struct Options
{
    std::string corpus, dictionary;
    long mutations = 0;
    uint64_t seed = 1;
    size_t maxLength = 4096;
};

/** splitmix64: small, and the same numbers on every platform, unlike the standard
    library's distributions. */
class Random
{
public:
    explicit Random (uint64_t seed)
        : state (seed)
    {
    }

    uint64_t next()
    {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    /** 0 .. n - 1; 0 when n is 0. */
    size_t below (size_t n) { return n == 0 ? 0 : static_cast<size_t> (next() % n); }

private:
    uint64_t state;
};

inline Bytes readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

/** libFuzzer's dictionary format: one quoted token a line, optionally named, with \\, \"
    and \xNN escapes; lines starting with # are comments. */
inline std::vector<Bytes> readDictionary (const std::string& path)
{
    std::vector<Bytes> tokens;
    std::ifstream in (path);
    std::string line;

    while (std::getline (in, line))
    {
        const auto open = line.find ('"');
        const auto close = line.rfind ('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;

        Bytes token;
        for (size_t i = open + 1; i < close; ++i)
        {
            if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close)
            {
                token.push_back (static_cast<uint8_t> (
                    std::strtol (line.substr (i + 2, 2).c_str(), nullptr, 16)));
                i += 3;
            }
            else if (line[i] == '\\' && i + 1 < close)
                token.push_back (static_cast<uint8_t> (line[++i]));
            else
                token.push_back (static_cast<uint8_t> (line[i]));
        }
        tokens.push_back (token);
    }

    return tokens;
}

inline bool isNumberByte (uint8_t c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// Also the words of numbers that are not finite: nan, inf, infinity.
inline bool isNumberText (uint8_t c)
{
    return isNumberByte (c) || (c != 0 && std::strchr ("nNaAiIfFtTyY", c) != nullptr);
}

/** Byte-level changes plus a few aimed at numbers: a number in a text replaced by a token
    (say "nan" or "1e309"), and the eight bytes of a stored double replaced by a special
    value. */
class Mutator
{
public:
    Mutator (uint64_t seed, const std::vector<Bytes>& corpusToUse,
             const std::vector<Bytes>& dictionaryToUse)
        : random (seed)
        , corpus (corpusToUse)
        , dictionary (dictionaryToUse)
    {
        for (const auto& token : dictionary)
            if (!token.empty() && std::all_of (token.begin(), token.end(), isNumberText))
                numberTokens.push_back (token);
    }

    Bytes next (size_t maxLength)
    {
        Bytes data = corpus[random.below (corpus.size())];
        const size_t steps = 1 + random.below (4);

        for (size_t i = 0; i < steps; ++i)
            mutate (data);

        if (data.size() > maxLength)
            data.resize (maxLength);
        return data;
    }

private:
    void mutate (Bytes& data)
    {
        const auto at = [&] (size_t extra) { return random.below (data.size() + extra); };

        switch (random.below (10))
        {
            case 0:
                if (!data.empty())
                    data[at (0)] ^= static_cast<uint8_t> (1u << random.below (8));
                break;
            case 1:
            {
                static const uint8_t interesting[] = {0, 1, 0x7f, 0x80, 0xff, '<', '"', '&'};
                if (!data.empty())
                    data[at (0)] = random.below (2) == 0 ? interesting[random.below (8)]
                                                         : static_cast<uint8_t> (random.next());
                break;
            }
            case 2:
            {
                const auto start = at (0);
                const auto length = std::min (data.size() - start, 1 + random.below (16));
                data.erase (data.begin() + static_cast<long> (start),
                            data.begin() + static_cast<long> (start + length));
                break;
            }
            case 3:
            {
                Bytes extra (1 + random.below (8));
                for (auto& b : extra)
                    b = static_cast<uint8_t> (random.next());
                data.insert (data.begin() + static_cast<long> (at (1)), extra.begin(), extra.end());
                break;
            }
            case 4:
            {
                if (data.empty())
                    break;
                const auto start = at (0);
                const auto length = std::min (data.size() - start, 1 + random.below (32));
                const Bytes chunk (data.begin() + static_cast<long> (start),
                                   data.begin() + static_cast<long> (start + length));
                data.insert (data.begin() + static_cast<long> (at (1)), chunk.begin(), chunk.end());
                break;
            }
            case 5:
            {
                const auto& token = pickToken();
                data.insert (data.begin() + static_cast<long> (at (1)), token.begin(), token.end());
                break;
            }
            case 6:
            {
                const auto& token = pickToken();
                const auto start = at (1);
                for (size_t i = 0; i < token.size(); ++i)
                    if (start + i < data.size())
                        data[start + i] = token[i];
                    else
                        data.push_back (token[i]);
                break;
            }
            case 7:
                replaceNumber (data);
                break;
            case 8:
            {
                const auto& other = corpus[random.below (corpus.size())];
                data.resize (at (1));
                data.insert (data.end(),
                             other.begin() + static_cast<long> (random.below (other.size() + 1)),
                             other.end());
                break;
            }
            default:
                replaceStoredDouble (data);
                break;
        }
    }

    const Bytes& pickToken()
    {
        static const Bytes none;
        return dictionary.empty() ? none : dictionary[random.below (dictionary.size())];
    }

    // A run of number characters with a digit in it, as in value="12.5", becomes a
    // number token from the dictionary.
    void replaceNumber (Bytes& data)
    {
        std::vector<std::pair<size_t, size_t>> numbers;
        for (size_t i = 0; i < data.size();)
        {
            size_t end = i;
            bool digit = false;
            for (; end < data.size() && isNumberByte (data[end]); ++end)
                digit = digit || (data[end] >= '0' && data[end] <= '9');
            if (digit)
                numbers.emplace_back (i, end);
            i = end + 1;
        }

        if (numbers.empty() || numberTokens.empty())
            return;

        const auto [start, end] = numbers[random.below (numbers.size())];
        const auto& token = numberTokens[random.below (numberTokens.size())];
        data.erase (data.begin() + static_cast<long> (start),
                    data.begin() + static_cast<long> (end));
        data.insert (data.begin() + static_cast<long> (start), token.begin(), token.end());
    }

    // The framework's binary values: a size byte of 9 in front of the double marker 4.
    void replaceStoredDouble (Bytes& data)
    {
        std::vector<size_t> doubles;
        for (size_t i = 0; i + 10 <= data.size(); ++i)
            if (data[i] == 9 && data[i + 1] == 4)
                doubles.push_back (i + 2);

        if (doubles.empty())
            return;

        static const uint64_t specials[] = {
            0x7ff8000000000000ull, // NaN
            0xfff8000000000000ull, // -NaN
            0x7ff0000000000000ull, // +inf
            0xfff0000000000000ull, // -inf
            0x7fefffffffffffffull, // largest double
            0x47efffffe0000000ull, // largest float
            0x0000000000000001ull, // smallest denormal
        };
        const auto bits = specials[random.below (std::size (specials))];
        const auto start = doubles[random.below (doubles.size())];
        for (size_t i = 0; i < 8; ++i)
            data[start + i] = static_cast<uint8_t> (bits >> (8 * i));
    }

    Random random;
    const std::vector<Bytes>& corpus;
    const std::vector<Bytes>& dictionary;
    std::vector<Bytes> numberTokens;
};

// What a crash report needs, reachable from a signal handler.
inline const Bytes* currentInput = nullptr;
inline long currentIndex = -1;

inline void saveCurrentInput()
{
    if (currentInput == nullptr)
        return;

    char name[64];
    std::snprintf (name, sizeof (name), "crash-replay-%ld", currentIndex);
    const int file = ::open (name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return;

    const auto written = ::write (file, currentInput->data(), currentInput->size());
    ::close (file);
    char message[128];
    const int length =
        std::snprintf (message, sizeof (message), "\nreplay: input %ld (%zd bytes) saved as %s\n",
                       currentIndex, written, name);
    if (length > 0)
        ::write (STDERR_FILENO, message, static_cast<size_t> (length));
    currentInput = nullptr;
}

inline void onAbort (int signalNumber)
{
    saveCurrentInput();
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

inline std::optional<Options> parseOptions (int argc, char** argv)
{
    std::optional<Options> options;
    const auto valueOf = [] (const char* arg, const char* flag) -> const char*
    {
        const auto length = std::strlen (flag);
        return std::strncmp (arg, flag, length) == 0 ? arg + length : nullptr;
    };

    for (int i = 1; i < argc; ++i)
    {
        if (const auto* v = valueOf (argv[i], "--replay="))
            (options ? *options : options.emplace()).corpus = v;
    }

    if (!options)
        return options;

    for (int i = 1; i < argc; ++i)
    {
        if (const auto* v = valueOf (argv[i], "--dict="))
            options->dictionary = v;
        else if (const auto* m = valueOf (argv[i], "--mutations="))
            options->mutations = std::strtol (m, nullptr, 10);
        else if (const auto* s = valueOf (argv[i], "--seed="))
            options->seed = std::strtoull (s, nullptr, 10);
        else if (const auto* l = valueOf (argv[i], "--max_len="))
            options->maxLength = std::strtoul (l, nullptr, 10);
    }

    return options;
}

/** Runs the fixed set and returns the process's exit code, or nothing when the command
    line does not ask for a replay (libFuzzer then runs as usual). */
inline std::optional<int> runIfAsked (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    if (!options)
        return std::nullopt;

    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator (options->corpus, error))
        if (entry.is_regular_file())
            files.push_back (entry.path());
    std::sort (files.begin(), files.end());

    if (files.empty())
    {
        std::fprintf (stderr, "replay: no corpus files in %s\n", options->corpus.c_str());
        return 1;
    }

    std::vector<Bytes> corpus;
    for (const auto& file : files)
        corpus.push_back (readFile (file));

    const auto dictionary =
        options->dictionary.empty() ? std::vector<Bytes>() : readDictionary (options->dictionary);

    __sanitizer_set_death_callback (saveCurrentInput);
    std::signal (SIGABRT, onAbort);

    // FNV-1a over every input run: equal digests mean equal runs.
    uint64_t digest = 0xcbf29ce484222325ull;
    long index = 0;
    const auto run = [&] (const Bytes& input)
    {
        for (auto b : input)
            digest = (digest ^ b) * 0x100000001b3ull;
        currentInput = &input;
        currentIndex = index++;
        LLVMFuzzerTestOneInput (input.data(), input.size());
        currentInput = nullptr;
    };

    for (const auto& input : corpus)
        run (input);

    Mutator mutator (options->seed, corpus, dictionary);
    for (long i = 0; i < options->mutations; ++i)
        run (mutator.next (options->maxLength));

    std::printf ("replay: %zu corpus files and %ld mutations (seed %llu) passed, digest %016llx\n",
                 corpus.size(), options->mutations, static_cast<unsigned long long> (options->seed),
                 static_cast<unsigned long long> (digest));
    return 0;
}
} // namespace FuzzReplay
