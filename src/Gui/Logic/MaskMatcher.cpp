/*
 * Compiles a file-name mask once into a list of tokens, then tests whole texts against that list.
 * Compile decodes the mask from UTF-8 and folds literals and set bounds with FoldAsciiCase, so
 * Matches and TokenMatches only need to fold the text's characters. Matches walks the text and the
 * tokens together and handles AnyRun tokens itself, leaving TokenMatches the tokens that stand for
 * one character.
 */
#include "Gui/Logic/MaskMatcher.h"

#include "Gui/Logic/Utf8Text.h"

namespace Gui {

bool MaskMatcher::Compile(const std::string &mask, MaskMatcher &out, std::string &error)
{
    const std::u32string chars = Utf8ToChars(mask);
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        Token t;
        if (c == U'*') {
            // A run of stars becomes one AnyRun token, so "a**b" compiles to three tokens and
            // Matches has no redundant backtrack points.
            if (!tokens.empty() && tokens.back().kind == Token::AnyRun)
                continue; // "**" is "*"
            t.kind = Token::AnyRun;
        } else if (c == U'?') {
            t.kind = Token::AnyOne;
        } else if (c == U'[') {
            t.kind = Token::Set;
            std::size_t j = i + 1;
            if (j < chars.size() && chars[j] == U'!') {
                t.negated = true;
                ++j;
            }
            bool closed = false;
            for (; j < chars.size(); ++j) {
                if (chars[j] == U']') {
                    closed = true;
                    break;
                }
                char32_t lo = FoldAsciiCase(chars[j]), hi = lo;
                // A "-" just before "]" is taken as a literal, so "[a-]" holds 'a' and '-'. A "]"
                // right after "[" or "[!" closes the set at once and leaves it empty.
                if (j + 2 < chars.size() && chars[j + 1] == U'-' && chars[j + 2] != U']') {
                    hi = FoldAsciiCase(chars[j + 2]);
                    j += 2;
                    // The bounds are compared after folding, so "[A-z]" becomes 'a' to 'z' and
                    // "[z-A]" becomes 'z' to 'a', which is refused.
                    if (hi < lo) {
                        error = "Invalid mask: the range in \"" + mask + "\" runs backwards";
                        return false;
                    }
                }
                t.ranges.emplace_back(lo, hi);
            }
            if (!closed) {
                error = "Invalid mask: \"[\" is not closed in \"" + mask + "\"";
                return false;
            }
            if (t.ranges.empty()) {
                error = "Invalid mask: empty set in \"" + mask + "\"";
                return false;
            }
            // Resumes at the closing "]"; the loop's ++i then steps past it.
            i = j;
        } else {
            t.ch = FoldAsciiCase(c);
        }
        tokens.push_back(std::move(t));
    }
    // out is assigned only on success, so a mask that fails leaves the previous tokens in place.
    out.tokens_ = std::move(tokens);
    return true;
}

bool MaskMatcher::TokenMatches(const Token &t, char32_t c) const
{
    switch (t.kind) {
    case Token::Literal:
        return FoldAsciiCase(c) == t.ch;
    case Token::AnyOne:
        return true;
    case Token::Set: {
        const char32_t f = FoldAsciiCase(c);
        bool in = false;
        for (const auto &[lo, hi] : t.ranges)
            if (f >= lo && f <= hi) {
                in = true;
                break;
            }
        // An "[!...]" set flips the answer: a character found in a range fails and one found in
        // none matches.
        return in != t.negated;
    }
    case Token::AnyRun:
        // AnyRun never matches a character here, because Matches consumes it before it calls this.
        break;
    }
    return false;
}

bool MaskMatcher::Matches(const std::string &text) const
{
    // Greedy matching with one backtrack point: the last "*" seen. Linear in practice and never
    // worse than text length x mask length.
    const std::u32string s = Utf8ToChars(text);
    std::size_t si = 0, ti = 0;
    std::size_t starToken = std::string::npos, starText = 0;
    while (si < s.size()) {
        if (ti < tokens_.size() && tokens_[ti].kind == Token::AnyRun) {
            starToken = ti++;
            starText = si;
        } else if (ti < tokens_.size() && TokenMatches(tokens_[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starToken != std::string::npos) {
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so empty text matches only a mask made of stars, and an
    // empty mask matches only empty text.
    while (ti < tokens_.size() && tokens_[ti].kind == Token::AnyRun)
        ++ti;
    return ti == tokens_.size();
}

} // namespace Gui
