#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

/** A tool's arguments, read the same way by every tool: options that take a value
    ("--out DIR"), each given once or more, and flags that take none ("--editor"). */
class CommandLine
{
public:
    struct Option
    {
        juce::String name;
        bool takesValue = true;
        /** Refuses a value as if the option were unknown; empty accepts every value. */
        std::function<bool (const juce::String&)> accepts = {};
    };

    explicit CommandLine (std::initializer_list<Option> known);

    /** Reads the arguments after the program's name. False, with error set, at the first
        one that is no known option or lacks its value. */
    bool parse (int argc, char** argv);
    bool parse (const juce::StringArray& args);

    bool has (const juce::String& name) const;

    /** The value given last, or an empty string. */
    juce::String value (const juce::String& name) const;

    /** Every value given, in order. */
    juce::StringArray values (const juce::String& name) const;

    /** The value given last as a path, relative ones from the working folder; File() when
        the option is not given. */
    juce::File file (const juce::String& name) const;

    /** Which of the options was given last, or an empty string when none was. */
    juce::String lastOf (const juce::StringArray& names) const;

    juce::String error;

private:
    const Option* find (const juce::String& name) const;

    std::vector<Option> known;
    std::vector<std::pair<juce::String, juce::String>> given;
};
