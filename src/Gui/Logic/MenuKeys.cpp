#include "Gui/Logic/MenuKeys.h"

#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace Gui {

namespace {

bool IsKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The positions of the caption's letters and digits, in the order they are preferred: the first
// of each word, then the others, each letter (case aside) once. What follows a tab is the
// command's shortcut, shown apart, and gives no letter.
std::vector<std::size_t> Candidates(const std::string &caption)
{
    std::vector<std::size_t> firsts, others;
    std::set<char> seen;
    for (std::size_t i = 0; i < caption.size() && caption[i] != '\t'; ++i) {
        const char c = caption[i];
        if (!IsKeyChar(c) || !seen.insert(Upper(c)).second)
            continue;
        const bool wordStart = i == 0 || !IsKeyChar(caption[i - 1]);
        (wordStart ? firsts : others).push_back(i);
    }
    firsts.insert(firsts.end(), others.begin(), others.end());
    return firsts;
}

} // namespace

char MenuKeyOf(const std::string &caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] == '&') {
            ++i; // an ampersand shown as it stands
            continue;
        }
        return IsKeyChar(caption[i + 1]) ? Upper(caption[i + 1]) : 0;
    }
    return 0;
}

std::vector<std::string> MarkMenuKeys(const std::vector<std::string> &captions)
{
    const std::size_t n = captions.size();
    std::map<char, std::size_t> owner; // letter -> the item that has it alone
    std::set<char> kept;
    for (const std::string &caption : captions)
        if (const char key = MenuKeyOf(caption))
            kept.insert(key);

    // Each unmarked item gets a letter of its own where the letters allow: a matching of items
    // to letters, grown one item at a time along alternating paths, so that an item taking a
    // letter may move an earlier item on to another of its letters.
    std::vector<std::vector<std::size_t>> candidates(n);
    std::vector<long> chosen(n, -1); // position in the caption of the item's letter
    for (std::size_t item = 0; item < n; ++item)
        if (!MenuKeyOf(captions[item]))
            candidates[item] = Candidates(captions[item]);
    const std::function<bool(std::size_t, std::set<char> &)> take = [&](std::size_t item, std::set<char> &tried) {
        // A free letter first, in the order the item prefers; only then one another item holds.
        for (const std::size_t at : candidates[item]) {
            const char key = Upper(captions[item][at]);
            if (!kept.count(key) && !tried.count(key) && !owner.count(key)) {
                owner[key] = item;
                chosen[item] = static_cast<long>(at);
                return true;
            }
        }
        for (const std::size_t at : candidates[item]) {
            const char key = Upper(captions[item][at]);
            if (kept.count(key) || !tried.insert(key).second)
                continue;
            const auto held = owner.find(key);
            if (held == owner.end() || take(held->second, tried)) {
                owner[key] = item;
                chosen[item] = static_cast<long>(at);
                return true;
            }
        }
        return false;
    };
    for (std::size_t item = 0; item < n; ++item) {
        std::set<char> tried;
        if (!candidates[item].empty())
            take(item, tried);
    }

    std::vector<std::string> marked = captions;
    for (std::size_t item = 0; item < n; ++item) {
        if (candidates[item].empty())
            continue;
        // No letter of its own is left: the one it prefers, shared.
        const std::size_t at = chosen[item] >= 0 ? static_cast<std::size_t>(chosen[item]) : candidates[item].front();
        marked[item].insert(at, "&");
    }
    return marked;
}

} // namespace Gui
