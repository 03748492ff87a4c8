/*
 * Keeps the option table given to the constructor and turns an argument list into name and value
 * pairs in the order given, so an option given twice keeps both values. Each parse clears the
 * pairs and the error of the one before, and stops at the first bad argument with a message in
 * error. The queries read only these pairs: has and lastOf look for names, value and values pick
 * values out, and file turns the last value into a path.
 */
#include "CommandLine.h"

CommandLine::CommandLine (std::initializer_list<Option> options)
    : known (options)
{
}

const CommandLine::Option* CommandLine::find (const juce::String& name) const
{
    for (const auto& option : known)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool CommandLine::parse (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return parse (args);
}

bool CommandLine::parse (const juce::StringArray& args)
{
    given.clear();
    error.clear();
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto* option = find (arg);
        // A flag is stored with an empty value; has looks at the stored names only, so flags and
        // options alike report being given.
        if (option != nullptr && !option->takesValue)
        {
            given.emplace_back (arg, juce::String());
            continue;
        }
        // Reached both by an option that takes a value and by an argument that is no option at
        // all, so an unknown last argument reports a missing value.
        if (i + 1 >= args.size())
        {
            error = "missing value after " + arg;
            return false;
        }
        const auto& value = args[++i];
        // An unknown argument still uses up the argument after it, which is quoted with it in the
        // message.
        if (option == nullptr || (option->accepts && !option->accepts (value)))
        {
            error = "unknown argument " + arg + " " + value;
            return false;
        }
        given.emplace_back (arg, value);
    }
    return true;
}

bool CommandLine::has (const juce::String& name) const
{
    return lastOf (juce::StringArray (name)).isNotEmpty();
}

juce::String CommandLine::value (const juce::String& name) const
{
    const auto all = values (name);
    // With no value given the index is -1, for which a juce StringArray returns an empty string.
    return all[all.size() - 1];
}

juce::StringArray CommandLine::values (const juce::String& name) const
{
    juce::StringArray result;
    for (const auto& [option, value] : given)
        if (option == name)
            result.add (value);
    return result;
}

juce::File CommandLine::file (const juce::String& name) const
{
    if (!has (name))
        return {};
    // getChildFile keeps an absolute path as it is, so only relative values are resolved from the
    // working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (value (name));
}

juce::String CommandLine::lastOf (const juce::StringArray& names) const
{
    // Walks the pairs from the back, so the option given last wins when several of the names were
    // given.
    for (auto it = given.rbegin(); it != given.rend(); ++it)
        if (names.contains (it->first))
            return it->first;
    return {};
}
