// Keeps the texts of the error boxes shown while it lives, in place of showing them, and answers
// each with `answer`.
#pragma once

#include "Utils/UiHooks.h"

#include <string>
#include <vector>

namespace TestSupport {

class ErrorBoxSpy {
public:
    explicit ErrorBoxSpy(int answer = 1)
    {
        Utils::SetErrorBoxHook([this, answer](const std::string &text, int) {
            texts.push_back(text);
            return answer;
        });
    }
    ~ErrorBoxSpy() { Utils::SetErrorBoxHook(nullptr); }
    ErrorBoxSpy(const ErrorBoxSpy &) = delete;
    ErrorBoxSpy &operator=(const ErrorBoxSpy &) = delete;

    std::vector<std::string> texts;
};

} // namespace TestSupport
