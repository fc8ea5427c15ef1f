// Phase 2: every macro call becomes a block of ordinary source lines.
//
// A top-level call is lifted out of gSourceLines into its own expansion list,
// expanded there by seven passes, and spliced back in one piece, so the cost
// of a call depends only on the size of its block, never on the script.
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KeyedHash.h"
#include "Macros.h"
#include "Parser.h"
#include "Reporter.h"
#include "SourceGathering.h"
#include "TextBudget.h"

namespace {

constexpr int kExpansionPasses = 7;
const char* const kTooManyArgumentsMessage =
    "Too many arguments: a statement holds at most 32 (the destination included).";

// Every call trail of the phase. A trail is the file of a top-level call
// followed by every macro instantiated in its block so far, in order, and
// each instantiation extends the trail it finds by one call. The trails form
// a tree: each is found from the one it extends and the macro's name, so an
// instantiation costs the name, never the trail before it, however long
// that has grown. A trail's text is made once, when a line first carries
// it, and every line that carries it, in any block, shares it.
class cTrails {
public:
    using Trail = size_t;

    // The trail of a top-level call written in `file`, before its call.
    // Calls follow one another in one file: its trail is kept at hand.
    Trail Start(const cSharedText& file)
    {
        if (lastFileTrail_ == kNoTrail || !file.SameAs(lastFile_)) {
            lastFile_ = file;
            lastFileTrail_ = Find(kNoTrail, file);
        }
        return lastFileTrail_;
    }

    // `trail` extended by a call of `macroName`.
    Trail Extend(Trail trail, const std::string& macroName) { return Find(trail, macroName); }

    // The text of `trail`; `charge` learns its size before it is first made.
    const cSharedText& Text(Trail trail, const std::function<void(size_t)>& charge)
    {
        if (!steps_[trail].text.empty()) return steps_[trail].text;
        // Back to the nearest trail whose text is made, then forward.
        std::vector<Trail> unmade;
        size_t length = 0;
        for (Trail at = trail; at != kNoTrail && steps_[at].text.empty(); at = steps_[at].before) {
            unmade.push_back(at);
            length += EntryLength(steps_[at]);
        }
        const Trail base = steps_[unmade.back()].before;
        if (base != kNoTrail) length += steps_[base].text.str().size();
        charge(length);
        std::string text;
        text.reserve(length);
        if (base != kNoTrail) text = steps_[base].text.str();
        for (auto at = unmade.rbegin(); at != unmade.rend(); ++at) AppendEntry(text, steps_[*at]);
        steps_[trail].text = cSharedText(std::move(text));
        return steps_[trail].text;
    }

private:
    static constexpr Trail kNoTrail = static_cast<Trail>(-1);
    static constexpr std::string_view kFileHead = "    ->";
    static constexpr std::string_view kCallHead = "    -> Called Macro '";

    // One trail: the one it extends (kNoTrail for a file's) and the file or
    // macro it adds, which points into the key of `next_`.
    struct cStep {
        Trail before;
        std::string_view name;
        cSharedText text;  // empty until a line carries the trail
    };

    static size_t EntryLength(const cStep& step)
    {
        return (step.before == kNoTrail ? kFileHead.size() + 1 : kCallHead.size() + 2) + step.name.size();
    }
    static void AppendEntry(std::string& text, const cStep& step)
    {
        if (step.before == kNoTrail) {
            text += kFileHead;
            text += step.name;
            text += '\n';
        } else {
            text += kCallHead;
            text += step.name;
            text += "'\n";
        }
    }

    Trail Find(Trail before, const std::string& name)
    {
        std::string key(reinterpret_cast<const char*>(&before), sizeof before);
        key += name;
        const auto [entry, added] = next_.try_emplace(std::move(key), steps_.size());
        if (added) steps_.push_back({before, std::string_view(entry->first).substr(sizeof before), cSharedText()});
        return entry->second;
    }

    std::vector<cStep> steps_;
    cSharedText lastFile_;
    Trail lastFileTrail_ = kNoTrail;
    // The trail by the one it extends and the name it adds, both in the key.
    std::unordered_map<std::string, Trail, cKeyedHash> next_;
};

// What the whole phase shares.
struct cPhaseState {
    cTrails trails;
};

// Everything made for one top-level call while its block is being built.
class cExpansion {
public:
    // Until the first call is instantiated, what is made is made for the
    // macro the top-level call names.
    cExpansion(cPhaseState& phase, const cSourceLine& call)
        : phase_(phase), call_(call), macroName_(call.statement.name), trail_(phase.trails.Start(call.file))
    {
    }
    cExpansion(const cExpansion&) = delete;
    cExpansion& operator=(const cExpansion&) = delete;

    SourceLineList lines;

    // Charges `bytes` about to be made for the macro being instantiated;
    // past the text budget, the ERROR at the top-level call ends the
    // compilation.
    void Charge(size_t bytes) { ChargeText(bytes, TextGrowth::MacroExpansion, macroName_, call_); }
    const std::function<void(size_t)>& Charger() const { return charger_; }

    // The top-level call, where defines applied in its block are charged.
    const cSourceLine& Call() const { return call_; }

    void AddCall(const std::string& macroName)
    {
        macroName_ = macroName;
        trail_ = phase_.trails.Extend(trail_, macroName);
    }
    // The trail as it stands, as the file of an emitted line.
    const cSharedText& Trail() { return phase_.trails.Text(trail_, charger_); }

private:
    cPhaseState& phase_;
    const cSourceLine& call_;
    std::string macroName_;
    cTrails::Trail trail_;
    std::function<void(size_t)> charger_ = [this](size_t bytes) { Charge(bytes); };
};

cSourceLine SyntheticLine(const std::string& text)
{
    cSourceLine line;
    line.text = text;
    line.statement = ParseStatement(text);
    line.file = "SYSTEM";
    line.line = -1;
    line.depth = 1;
    line.listed = true;
    return line;
}

// The two lines that enclose every block, made once and copied.
const cSourceLine& StartLine()
{
    static const cSourceLine line = SyntheticLine("start_macro(0)");
    return line;
}

const cSourceLine& EndLine()
{
    static const cSourceLine line = SyntheticLine("end_macro(0)");
    return line;
}

// What a copy of one of those lines holds: its record and its statement's
// copy of the words of its text.
size_t LineCost(const cSourceLine& line)
{
    return kLineRecordBytes + line.text.size();
}

// Gives every name that begins with ":" one generated name per instantiated
// call, numbered program-wide in the order the names are met: the statement's
// name first, then its arguments.
void LocaliseNames(cStatement& statement, cDefineList& localNames, cExpansion& expansion)
{
    auto addName = [&localNames, &expansion](std::string_view text) {
        if (text.empty() || text[0] != ':') return;
        std::string word(text);
        if (localNames.contains(word)) return;
        const std::string number = std::to_string(gMacroLabelCounter++);
        expansion.Charge(word.size() + number.size() + 1);
        std::string generated = word + "_" + number + "^";
        ReplaceAllOccurrences(generated, ":", "");
        localNames.push_back({std::move(word), std::move(generated)});
    };
    addName(statement.name);
    for (int i = 0; i < statement.count; ++i) addName(statement.args[static_cast<size_t>(i)]);
    ApplySubstitutions(statement, localNames);
}

// Instantiates `macro` for the call at `call`, inserting the emitted body
// lines right after it. Returns the line that followed the call before.
SourceLinePosition InstantiateCall(cExpansion& expansion, SourceLinePosition call,
                                   const cMacro& macro, int pass)
{
    const cStatement& formals = macro.signature;
    call->macroCall = true;
    if (call->statement.count != formals.count)
        ReportMessage(ERROR, "Macro call has incorrect number of arguments.", *call);
    call->handled = true;

    expansion.AddCall(formals.name);
    const cStatement& actuals = call->statement;
    const SourceLinePosition insertAt = std::next(call);

    cDefineList localNames;
    bool emitting = true;
    int emitted = 0;
    for (const std::string& bodyText : macro.body) {
        // Formals in order: text brought in by one argument is open to the
        // formals after it.
        expansion.Charge(bodyText.size());
        std::string text = bodyText;
        for (int i = 0; i < formals.count; ++i) {
            const size_t slot = static_cast<size_t>(i);
            ReplaceAllOccurrences(text, formals.args[slot], actuals.args[slot], expansion.Charger());
        }

        bool tooManyArguments = false;
        cStatement statement = ParseStatement(text, &tooManyArguments);
        ApplySubstitutions(statement, expansion.Call());
        LocaliseNames(statement, localNames, expansion);

        if (statement.name == "!if") {
            emitting = EvaluateMacroCondition(statement, emitting);
        } else if (statement.name == "!endif") {
            emitting = true;
        } else if (emitting) {
            // The record, and its statement's copy of the words of its text.
            expansion.Charge(kLineRecordBytes + text.size());
            cSourceLine line;
            line.text = std::move(text);
            line.statement = std::move(statement);
            line.file = expansion.Trail();
            line.line = emitted++;
            line.depth = pass;
            line.listed = true;
            const cSourceLine& placed = *expansion.lines.insert(insertAt, std::move(line));
            // Expanded lines obey the same statement limit as written ones.
            if (tooManyArguments) ReportMessage(ERROR, kTooManyArgumentsMessage, placed);
        }
    }
    return insertAt;
}

// One pass: every line not yet handled is compared with the macros in
// definition order; after a call is instantiated, the line that followed it
// meets only the macros defined later and otherwise waits for the next pass.
// Returns whether the pass instantiated any call.
bool RunPass(cExpansion& expansion, int pass)
{
    bool instantiated = false;
    SourceLineList& lines = expansion.lines;
    for (SourceLinePosition cursor = lines.begin(); cursor != lines.end();) {
        int compared = -1;
        // An instantiated call is handled; it is never instantiated again.
        while (cursor != lines.end() && !cursor->handled) {
            const int macro = gMacros.next(cursor->statement.name, compared);
            if (macro == gMacros.npos) break;
            cursor = InstantiateCall(expansion, cursor, gMacros[macro], pass);
            compared = macro;
            instantiated = true;
        }
        if (cursor != lines.end()) ++cursor;
    }
    return instantiated;
}

// Replaces the top-level call at `call` by its block and returns the block's
// "end_macro(0)" line.
SourceLinePosition ExpandTopLevelCall(SourceLinePosition call, cPhaseState& phase)
{
    const SourceLinePosition following = std::next(call);
    cExpansion expansion(phase, *call);
    // The two lines that enclose the block are records like any other.
    expansion.Charge(LineCost(StartLine()) + LineCost(EndLine()));
    expansion.lines.splice(expansion.lines.end(), gSourceLines, call);
    expansion.lines.push_back(EndLine());

    // A pass that instantiates nothing leaves the block as it found it, with
    // every line compared with every macro: the passes after it would find
    // nothing either.
    for (int pass = 1; pass <= kExpansionPasses; ++pass)
        if (!RunPass(expansion, pass)) break;

    expansion.lines.insert(std::next(expansion.lines.begin()), StartLine());
    const SourceLinePosition endLine = std::prev(expansion.lines.end());
    gSourceLines.splice(following, expansion.lines);
    return endLine;
}

} // namespace

void ExpandMacros()
{
    cPhaseState phase;
    gCurrentLine = gSourceLines.begin();
    while (gCurrentLine != gSourceLines.end()) {
        const cSourceLine& line = *gCurrentLine;
        if (!line.handled && gMacros.contains(line.statement.name))
            gCurrentLine = ExpandTopLevelCall(gCurrentLine, phase);
        else
            ++gCurrentLine;
    }
}
