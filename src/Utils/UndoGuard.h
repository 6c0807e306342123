// The undo of a change made in steps: it runs when the scope ends, by a return or by a throw,
// unless the change was carried through (Dismiss). An undo must not fail.
#pragma once

#include <type_traits>
#include <utility>

template <class Undo>
class [[nodiscard]] UndoGuard {
    static_assert(std::is_nothrow_invocable_v<Undo &>, "an undo must not throw");

public:
    explicit UndoGuard(Undo undo) : m_undo(std::move(undo)) {}
    ~UndoGuard()
    {
        if (m_armed)
            m_undo();
    }
    UndoGuard(const UndoGuard &) = delete;
    UndoGuard &operator=(const UndoGuard &) = delete;

    void Dismiss() noexcept { m_armed = false; }

private:
    Undo m_undo;
    bool m_armed = true;
};
