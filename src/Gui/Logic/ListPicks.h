// The record a user picked in a list, held by its key (a station or entity code, a file name)
// and not by its row: a list refilled after a change elsewhere finds the same record again, or
// none when it is gone, never the record that has taken its row.
//
// Rows that bear the same key (a CRS listed once per usage, stations of one code in a file
// made elsewhere) are told apart by their order among the rows of that key.
//
// A key can be given again to another record (a station code once its station is deleted): a list
// of such records asks, with `isSame`, whether the record on the row found is still the one picked.
#pragma once

#include <compare>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Gui {

template <class Key>
struct ListPick {
    Key key{};
    int occurrence = 0; // 0 for the first row of that key
    auto operator<=>(const ListPick &) const = default;
};

// The pick of row `row` of a list whose rows bear `keys`; none for a row outside the list.
template <class Key>
std::optional<ListPick<Key>> PickOfRow(const std::vector<Key> &keys, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= keys.size())
        return std::nullopt;
    ListPick<Key> pick{keys[static_cast<std::size_t>(row)], 0};
    for (int r = 0; r < row; ++r)
        if (keys[static_cast<std::size_t>(r)] == pick.key)
            ++pick.occurrence;
    return pick;
}

// The picks of the rows, in the order given (rows outside the list are left out).
template <class Key>
std::vector<ListPick<Key>> PicksOfRows(const std::vector<Key> &keys, const std::vector<int> &rows)
{
    std::map<Key, int> seen;
    std::map<int, ListPick<Key>> byRow;
    for (const int row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < keys.size())
            byRow.emplace(row, ListPick<Key>{});
    for (std::size_t r = 0; r < keys.size() && !byRow.empty(); ++r) {
        const int occurrence = seen[keys[r]]++;
        if (const auto found = byRow.find(static_cast<int>(r)); found != byRow.end())
            found->second = {keys[r], occurrence};
    }
    std::vector<ListPick<Key>> picks;
    for (const int row : rows)
        if (const auto found = byRow.find(row); found != byRow.end())
            picks.push_back(found->second);
    return picks;
}

// The rows of the picks in a list whose rows bear `keys`, in row order; a pick that no row bears
// any more has none.
template <class Key>
std::vector<int> RowsOfPicks(const std::vector<Key> &keys, const std::vector<ListPick<Key>> &picks)
{
    std::map<std::pair<Key, int>, bool> wanted;
    for (const ListPick<Key> &pick : picks)
        wanted.emplace(std::pair(pick.key, pick.occurrence), true);
    std::vector<int> rows;
    std::map<Key, int> seen;
    for (std::size_t r = 0; r < keys.size() && rows.size() < wanted.size(); ++r) {
        const int occurrence = seen[keys[r]]++;
        if (wanted.count(std::pair(keys[r], occurrence)))
            rows.push_back(static_cast<int>(r));
    }
    return rows;
}

// The row of the pick; -1 when no row bears it.
template <class Key>
int RowOfPick(const std::vector<Key> &keys, const ListPick<Key> &pick)
{
    const std::vector<int> rows = RowsOfPicks(keys, std::vector<ListPick<Key>>{pick});
    return rows.empty() ? -1 : rows.front();
}

// RowsOfPicks, keeping only the rows for which `isSame(pick, row)` says that the record there is
// still the one picked.
template <class Key, class IsSame>
std::vector<int> RowsOfPicks(const std::vector<Key> &keys, const std::vector<ListPick<Key>> &picks, IsSame isSame)
{
    const std::vector<int> rows = RowsOfPicks(keys, picks);
    const std::vector<ListPick<Key>> found = PicksOfRows(keys, rows);
    std::vector<int> kept;
    for (std::size_t i = 0; i < rows.size() && i < found.size(); ++i)
        if (isSame(found[i], rows[i]))
            kept.push_back(rows[i]);
    return kept;
}

// RowOfPick, with -1 as well when `isSame(pick, row)` says that the record there is another.
template <class Key, class IsSame>
int RowOfPick(const std::vector<Key> &keys, const ListPick<Key> &pick, IsSame isSame)
{
    const int row = RowOfPick(keys, pick);
    return row >= 0 && isSame(pick, row) ? row : -1;
}

} // namespace Gui
