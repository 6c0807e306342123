/*
 * Writes the plain-text adjustment report that sits next to a data file: a new file under a
 * numbered name with the extension "adjust.log", the per-pass node and observation tables, the
 * automatic rejections and reweightings, the datum the reader added, and the final node summary.
 * Create must succeed before anything is written. Every section goes through Write, which does
 * nothing once the report has failed; the first failure is kept as the error text, and Close
 * reports it. The column helpers right-pad names and left-pad numbers; the line-per-observation
 * tables append into a string in place rather than building temporaries.
 */
#include "Domain/Computations/NetworkReport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Domain/Computations/SharedWork.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Fileutils.h"
#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"
#include "Utils/Utf8.h"

namespace Domain {

namespace {

constexpr const char *ReportExtension = "adjust.log";
// Attempts at a free number when other files keep appearing under the names chosen.
constexpr int MaxCreateAttempts = 100;

// Pads only on the left and only to two digits: 7 gives "07", 123 stays "123".
std::string TwoDigits(int value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

std::string FormatReportDate(DateTime value, const DateNames &names)
{
    const DateTimeParts parts = DecodeDateTime(value);
    // Day 0 of the date-time count, 30 December 1899, was a Saturday.
    const long long day = static_cast<long long>(std::floor(value));
    // Maps day 0 to index 6, so names.days is indexed from Sunday: day 1 gives (1 + 13) % 7 = 0.
    // The + 7 keeps dates before day 0 positive: day -1 gives (-1 + 13) % 7 = 5, a Friday.
    const int weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);
    // A 12-hour clock: hour 0 is written 12am, hour 12 is 12pm, and hour 13 is 01pm.
    int hour = parts.hour % 12;
    if (hour == 0)
        hour = 12;
    return names.days[static_cast<std::size_t>(weekday)] + " " + TwoDigits(parts.day) + " " +
           names.months[static_cast<std::size_t>((parts.month - 1) % 12)] + " " + std::to_string(parts.year) + " - " +
           TwoDigits(hour) + ":" + TwoDigits(parts.minute) + (parts.hour < 12 ? "am" : "pm");
}

namespace {

// The column writers below append to a line in place: the report has a line per observation
// and pass, hundreds of thousands for a large network, each of eight columns.

void AppendPadRight(std::string &out, const std::string &text, int width)
{
    // Columns count characters, not the bytes of their UTF-8 form.
    std::size_t characters = 0;
    // Each ASCII byte counts as one character; DecodeUtf8 steps over a multibyte sequence, which
    // also counts as one. Text wider than the column is written whole, never cut.
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
        } else {
            char32_t cp = 0;
            DecodeUtf8(text, pos, cp);
        }
        ++characters;
    }
    out += text;
    if (static_cast<int>(characters) < width)
        out.append(static_cast<std::size_t>(width) - characters, ' ');
}

void AppendPadLeft(std::string &out, const char *text, std::size_t size, int width)
{
    // The width counts bytes, which equals characters for the ASCII numbers written here. Longer
    // text is not cut.
    if (static_cast<int>(size) < width)
        out.append(static_cast<std::size_t>(width) - size, ' ');
    out.append(text, size);
}

void AppendFixed(std::string &out, double value, int width, int decimals)
{
    // Enough for any finite double in fixed notation with up to 17 decimals (about 309 integer
    // digits), so the FloatToFixedText branch is reached only if to_chars reports an error.
    char buffer[400];
    const char *text = buffer;
    std::size_t size = 0;
    std::string slow;
    if (std::isnan(value)) {
        text = "nan";
        size = 3;
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
        size = value < 0 ? 4 : 3;
    } else {
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::fixed, std::clamp(decimals, 0, 17));
        if (written.ec == std::errc()) {
            size = static_cast<std::size_t>(written.ptr - buffer);
        } else {
            slow = FloatToFixedText(value, decimals);
            text = slow.data();
            size = slow.size();
        }
    }
    // A value that rounds to zero is written without a sign ("0.00000", not "-0.00000").
    if (size > 0 && text[0] == '-' &&
        std::all_of(text + 1, text + size, [](char c) { return c == '0' || c == '.' || c == '-'; })) {
        // Example: -0.000004 with 5 decimals is written "-0.00000" and becomes "0.00000" here.
        ++text;
        --size;
    }
    AppendPadLeft(out, text, size, width);
}

void AppendInt(std::string &out, long long value, int width)
{
    // 24 bytes hold the 20 characters of the most negative long long.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    AppendPadLeft(out, buffer, static_cast<std::size_t>(written.ptr - buffer), width);
}

} // namespace

std::string PadRight(const std::string &text, int width)
{
    std::string out;
    AppendPadRight(out, text, width);
    return out;
}

std::string FixedColumn(double value, int width, int decimals)
{
    std::string out;
    AppendFixed(out, value, width, decimals);
    return out;
}

std::string IntColumn(long long value, int width)
{
    std::string out;
    AppendInt(out, value, width);
    return out;
}

namespace {

std::string PadLeft(const std::string &text, int width)
{
    std::string out;
    AppendPadLeft(out, text.data(), text.size(), width);
    return out;
}

} // namespace

NetworkReport::~NetworkReport()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void NetworkReport::Fail(const char *what, int error) noexcept
{
    // The first failure is the one said; the flag first, as the words may find no memory.
    if (m_failed)
        return;
    // The flag is set before the text is built, so a failure while building it still leaves the
    // report failed. The message is what, a blank line and the file name, then the strerror text
    // after another blank line when error is nonzero.
    m_failed = true;
    SetFailureText(m_error, [&] {
        std::string text = what + (":\n\n" + m_fileName);
        if (error != 0)
            text += "\n\n" + std::string(std::strerror(error));
        return text;
    });
}

bool NetworkReport::Create(const std::string &dataFilePath)
{
    const std::string base = GetFullPathWithoutExtension(dataFilePath);
    for (int attempt = 0; attempt < MaxCreateAttempts; ++attempt) {
        // Retried only while fopen fails with EEXIST, when another file took the chosen name
        // first. After MaxCreateAttempts of these, the error reported is EEXIST.
        m_fileName = GetNumberedFileName(base, ReportExtension, 0);
        // "x": the file is created new or not at all, so no report is ever written over.
        m_file = std::fopen(m_fileName.c_str(), "wx");
        if (m_file != nullptr) {
            // A report of a large network runs to tens of megabytes: written in large pieces.
            std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    Fail("Unable to create the adjustment report", errno);
    return false;
}

void NetworkReport::Write(const std::string &piece)
{
    // A report that never opened, or has already failed, writes nothing more, so only the first
    // error is kept.
    if (m_file == nullptr || Failed())
        return;
    // UTF-8 like every file the program writes: the reader gives the names in UTF-8.
    if (std::fwrite(piece.data(), 1, piece.size(), m_file) != piece.size())
        Fail("Unable to write the adjustment report", errno);
}

bool NetworkReport::Close()
{
    if (m_file != nullptr) {
        // Cleared so that a flush which fails without setting errno passes 0, and the message then
        // has no system text.
        errno = 0;
        const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
        const int flushError = errno;
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        // A flush failure is reported ahead of a close failure. Earlier write failures also make
        // the result false. After the first call m_file is null, so a second call only returns the
        // stored state.
        if (!flushed)
            Fail("Unable to write the adjustment report", flushError);
        else if (!closed)
            Fail("Unable to close the adjustment report", errno);
    }
    return !Failed();
}

void NetworkReport::Title(const std::string &dataFilePath, DateTime now, const DateNames &names)
{
    Write("Adjustment report: " + StripToBaseFileName(dataFilePath) + "\n");
    Write(FormatReportDate(now, names) + "\n");
}

void NetworkReport::PassHeader(int pass, const Network &network)
{
    Write("\nITERATION " + std::to_string(pass) + "\n\nNODES:\n");
    const bool cartesian = network.network_kind == nkCartesian;
    if (cartesian) {
        Write(PadLeft("Num", 4) + " " + PadRight("Name", 20) + " " + PadLeft("X", 11) + " " +
              PadLeft("Y", 11) + " " + PadLeft("Z", 11) + "\n");
    } else {
        Write(PadLeft("Num", 4) + " " + PadRight("Name", 20) + " " + PadLeft("Easting", 9) + " " +
              PadLeft("Northing", 9) + "\n");
    }
    // All node lines are built into one string and written with a single Write. Rows are numbered
    // from 0, as in MaxNodeMovement and the observation tables.
    std::string lines;
    for (int row = 0; row < network.NodeCount(); ++row) {
        const NetNode &node = network.nodes[static_cast<std::size_t>(row)];
        AppendInt(lines, row, 4);
        lines += ' ';
        AppendPadRight(lines, node.name, 20);
        lines += ' ';
        // Cartesian networks show X, Y and Z in columns 11 wide with 3 decimals; grid networks
        // show easting and northing in columns 9 wide with 1 decimal.
        if (cartesian) {
            AppendFixed(lines, node.easting, 11, 3);
            lines += ' ';
            AppendFixed(lines, node.northing, 11, 3);
            lines += ' ';
            AppendFixed(lines, node.height, 11, 3);
        } else {
            AppendFixed(lines, node.easting, 9, 1);
            lines += ' ';
            AppendFixed(lines, node.northing, 9, 1);
        }
        lines += '\n';
    }
    Write(lines);
}

void NetworkReport::MaxNodeMovement(const Network &network, int unknown, double correction)
{
    const int k = network.UnknownsPerNode();
    // Unknowns are ordered node by node. With 2 per node, unknown 7 is node 3, axis 1, written
    // "N". A width of 0 writes the correction unpadded with 2 decimals.
    const int node = unknown / k;
    const int axis = unknown % k;
    const char *letters = network.network_kind == nkCartesian ? "XYZ" : "EN";
    Write("\nMAX NODE MOVEMENT: " + std::to_string(node) + " " +
          network.nodes[static_cast<std::size_t>(node)].name + " " + letters[axis] + " " +
          FixedColumn(correction, 0, 2) + "\n");
}

void NetworkReport::ObservationHeader()
{
    Write("\nOBSERVATIONS:\n" + PadLeft("Num", 4) + " " + PadRight("Name", 40) + " " +
          PadLeft("Value", 13) + " " + PadLeft("SD", 10) + " " + PadLeft("Weight", 15) + " " +
          PadLeft("Residual", 13) + " " + PadLeft("W-stat", 13) + " " + PadLeft("MDE", 13) + "\n");
}

void NetworkReport::ObservationLines(const std::vector<ObservationRow> &rows)
{
    // A large network has tens of thousands of lines per pass: they are formatted in pieces
    // side by side and written in order.
    constexpr std::size_t PieceLines = 1024;
    constexpr int MaxThreads = 8;
    // Rounds up: 2500 rows give 3 pieces, covering rows 0 to 1023, 1024 to 2047 and 2048 to 2499.
    // No rows give no pieces, and nothing is written.
    const std::size_t pieces = (rows.size() + PieceLines - 1) / PieceLines;
    std::vector<std::string> &text = m_pieces;
    // m_pieces is kept between passes and only grows, so its strings keep their capacity. Each
    // piece is cleared before it is filled.
    if (text.size() < pieces)
        text.resize(pieces);
    std::atomic<std::size_t> next{0};
    RunOnThreads(WorkerThreads(static_cast<int>(pieces), MaxThreads), [&] {
        // Each thread takes the next free piece from the shared counter until none is left, so
        // every piece is formatted by exactly one thread.
        for (std::size_t piece = next++; piece < pieces; piece = next++) {
            std::string &out = text[piece];
            out.clear();
            const std::size_t end = std::min(rows.size(), (piece + 1) * PieceLines);
            for (std::size_t i = piece * PieceLines; i < end; ++i) {
                const ObservationRow &line = rows[i];
                // Value, SD and residual are converted from the base unit back to the
                // observation's unit when it has one. Weight, W-statistic and MDE are written as
                // computed.
                auto inUnit = [unit = line.unit](double value) {
                    return unit ? unit->ConvertFromBase(value) : value;
                };
                AppendInt(out, line.row, 4);
                out += ' ';
                AppendPadRight(out, line.obs->label, 40);
                for (const auto &[value, width] :
                     {std::pair{inUnit(line.obs->value), 13}, std::pair{inUnit(line.sd), 10},
                      std::pair{line.weight, 15}, std::pair{inUnit(line.residual), 13},
                      std::pair{line.w, 13}, std::pair{line.mde, 13}}) {
                    out += ' ';
                    AppendFixed(out, value, width, 5);
                }
                out += '\n';
            }
        }
    });
    // Pieces are written in index order once the threads have finished, so the lines keep the
    // order of rows.
    for (std::size_t piece = 0; piece < pieces; ++piece)
        Write(text[piece]);

}

void NetworkReport::AutoWeighted(const NetObservation &obs, double w)
{
    Write("\nObservation " + obs.label + " Autoweighted - normalized residual " +
          FloatToFixedText(w, 3) + "\n");
}

void NetworkReport::AutoRejected(int row, const NetObservation &obs, double w)
{
    Write("\nObservation " + std::to_string(row) + " " + obs.label +
          " Autorejected - normalized residual " + FloatToFixedText(w, 3) + "\n");
}

void NetworkReport::BlunderNotLocalised(const Network &network, const std::vector<int> &sharing,
                                        const std::vector<double> &w, bool noRedundancyLeft,
                                        bool weighting)
{
    std::string text = "\nA blunder is indicated but cannot be localised: ";
    if (noRedundancyLeft)
        text += "rejecting an observation would leave no redundancy to test the others.\n"
                "Largest normalized residual:\n";
    else
        text += std::to_string(sharing.size()) +
                " observations share the largest normalized residual.\n";
    for (const int row : sharing) {
        // The w vector is indexed by observation row; a row beyond its end is shown as 0.000.
        const auto i = static_cast<std::size_t>(row);
        text += IntColumn(row, 4) + " " + network.observations[i].label + " " +
                FloatToFixedText(i < w.size() ? w[i] : 0.0, 3) + "\n";
    }
    text += weighting ? "No observation is reweighted for it.\n"
                      : "No observation is rejected for it.\n";
    Write(text);
}

void NetworkReport::VarianceFactor(double value, int degreesOfFreedom)
{
    // Without redundancy the residuals are all 0 by construction: there is no factor to give.
    const std::string factor = degreesOfFreedom > 0 ? FloatToFixedText(value, 3)
                                                    : std::string("none, the network has no redundancy");
    Write("\nVARIANCE FACTOR: " + factor + "\nDEGREES OF FREEDOM: " +
          std::to_string(degreesOfFreedom) + "\n");
}

void NetworkReport::AddedDatum(const Network &network)
{
    std::string text;
    const NetObservation *east = nullptr;
    const NetObservation *north = nullptr;
    const NetObservation *bearing = nullptr;
    for (int row = 0; row < network.ObservationCount(); ++row) {
        const NetObservation &obs = network.observations[static_cast<std::size_t>(row)];
        // Record 0 marks the observations the reader added to complete the datum. If there are
        // none, the text stays empty and nothing is written.
        if (obs.record != 0)
            continue;
        if (text.empty())
            text = "\nDATUM ADDED BY THE READER (the file's own observations leave it incomplete):\n";
        text += IntColumn(row, 4) + " " + obs.label + " SD " + FloatToFixedText(obs.sd, 3) +
                (obs.type == otBrng ? " rad" : " m") + "\n";
        (obs.type == otEast ? east : obs.type == otNorth ? north : bearing) = &obs;
    }
    auto name = [&](int row) { return network.nodes[static_cast<std::size_t>(row)].name; };
    // Both coordinates held at one node fix the whole position; a single one fixes only that axis.
    if (east != nullptr && north != nullptr) {
        text += "The network is held at node " + name(east->from_index) +
                "; its error ellipses are relative to this node.\n";
    } else if (east != nullptr || north != nullptr) {
        const NetObservation &held = east != nullptr ? *east : *north;
        text += std::string(east != nullptr ? "Its eastings" : "Its northings") +
                " are held at node " + name(held.from_index) + ".\n";
    }
    if (bearing != nullptr) {
        text += "Its orientation is held by the bearing from " + name(bearing->from_index) +
                " to " + name(bearing->to_index) + " that their start coordinates give.\n";
    }
    Write(text);
}

void NetworkReport::NotConverged(const std::string &text)
{
    Write("\n" + text + "\n");
}

void NetworkReport::ActionList(const Network &network, const std::vector<int> &actionPass)
{
    std::string text = "\nOBSERVATIONS AUTO-REJECTED/AUTO-WEIGHTED:\n";
    for (int row = 0; row < network.ObservationCount(); ++row) {
        const auto i = static_cast<std::size_t>(row);
        const NetObservation &obs = network.observations[i];
        // States ordered after osUsed are the automatic actions; any of them other than
        // osAutoWeighted is listed as auto-rejected.
        if (obs.state > osUsed) {
            text += IntColumn(row, 4) + " " + obs.label + " " +
                    (obs.state == osAutoWeighted ? "Auto-weighted" : "Auto-rejected");
            // A pass of 0, or a row beyond actionPass, leaves out the iteration.
            if (i < actionPass.size() && actionPass[i] > 0)
                text += " in iteration " + std::to_string(actionPass[i]);
            text += "\n";
        }
    }
    Write(text);
}

void NetworkReport::NodeSummary(const Network &network, const std::vector<NodeEllipse> &ellipses,
                                const std::vector<double> &reliability,
                                const std::vector<int> &observation, bool final)
{
    const bool cartesian = network.network_kind == nkCartesian;
    std::string text = std::string(final ? "\nNODE SUMMARY:\n" : "\nNODE SUMMARY (NOT FINAL):\n") + PadLeft("Num", 4) + " " + PadRight("Name", 20) + " ";
    if (cartesian) {
        text += PadLeft("X (m)", 12) + " " + PadLeft("Y (m)", 12) + " " + PadLeft("Z (m)", 12) + " ";
    } else {
        text += PadLeft("Easting (m)", 12) + " " + PadLeft("Northing (m)", 12) + " ";
    }
    // The report is UTF-8: the degree sign is written as its two bytes.
    text += PadLeft("95% SMA (m)", 13) + " " + PadLeft("95% SMinA (m)", 13) + " " +
            PadLeft("Orientation (\u00B0)", 15) + " " + PadLeft("Ext. Reliability", 16) + " " +
            PadLeft("Obs Num", 7) + "\n";
    // ellipses, reliability and observation are indexed by node row and need an entry for every
    // node.
    for (int row = 0; row < network.NodeCount(); ++row) {
        const auto i = static_cast<std::size_t>(row);
        const NetNode &node = network.nodes[i];
        // Converts the orientation from radians to degrees and shifts negative angles into 0 to
        // 360: -0.5 rad becomes about 331.4.
        double degrees = ellipses[i].orientation * 180.0 / M_PI;
        if (degrees < 0.0)
            degrees += 360.0;
        text += IntColumn(row, 4) + " " + PadRight(node.name, 20) + " " +
                FixedColumn(node.easting, 12, 1) + " " + FixedColumn(node.northing, 12, 1) + " ";
        if (cartesian)
            text += FixedColumn(node.height, 12, 1) + " ";
        text += FixedColumn(ellipses[i].semi_major, 13, 1) + " " +
                FixedColumn(ellipses[i].semi_minor, 13, 1) + " " + FixedColumn(degrees, 15, 1) +
                " " + FixedColumn(reliability[i], 16, 1) + " " + IntColumn(observation[i], 7) + "\n";
    }
    Write(text);
}

void NetworkReport::NoSolution(const std::string &reason)
{
    // Blank lines in the reason are joined with " - " so it stays on the NO SOLUTION line.
    Write("\nNODE SUMMARY:\nNO SOLUTION: " + ReplaceText(reason, "\n\n", " - ") + "\n");
}

} // namespace Domain
