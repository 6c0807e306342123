// File-name masks: "*" any run of characters, "?" any one character, "[abc]", "[a-z]" a set of
// characters and "[!a-z]" any character outside the set. Letters a to z match either case.
#pragma once

#include <string>
#include <vector>

namespace Gui {

class MaskMatcher {
public:
    // Reads a mask. False with a reason in `error` for a mask that is not valid: a "[" left
    // open, an empty set or a range that runs backwards ("[z-a]").
    static bool Compile(const std::string &mask, MaskMatcher &out, std::string &error);

    // Whether the whole text matches the whole mask.
    bool Matches(const std::string &text) const;

private:
    struct Token {
        enum Kind { Literal, AnyOne, AnyRun, Set } kind = Literal;
        char32_t ch = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };
    bool TokenMatches(const Token &t, char32_t c) const;

    std::vector<Token> tokens_;
};

} // namespace Gui
