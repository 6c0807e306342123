#include "Domain/Computations/NetworkReport.h"

#include <cerrno>
#include <cmath>
#include <cstring>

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

const char *const DayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char *const MonthNames[12] = {"January", "February", "March",     "April",
                                    "May",     "June",     "July",      "August",
                                    "September", "October", "November", "December"};

std::string TwoDigits(int value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

} // namespace

std::string FormatReportDate(DateTime value)
{
    const DateTimeParts parts = DecodeDateTime(value);
    // Day 0 of the date-time count, 30 December 1899, was a Saturday.
    const long long day = static_cast<long long>(std::floor(value));
    const int weekday = static_cast<int>(((day % 7) + 7 + 6) % 7);
    int hour = parts.hour % 12;
    if (hour == 0)
        hour = 12;
    return std::string(DayNames[weekday]) + " " + TwoDigits(parts.day) + " " +
           MonthNames[(parts.month - 1) % 12] + " " + std::to_string(parts.year) + " - " +
           TwoDigits(hour) + ":" + TwoDigits(parts.minute) + (parts.hour < 12 ? "am" : "pm");
}

std::string PadRight(const std::string &text, int width)
{
    // Columns count characters, not the bytes of their UTF-8 form.
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        DecodeUtf8(text, pos, cp);
        ++characters;
    }
    if (static_cast<int>(characters) >= width)
        return text;
    return text + std::string(static_cast<std::size_t>(width) - characters, ' ');
}

namespace {

std::string PadLeft(const std::string &text, int width)
{
    if (static_cast<int>(text.size()) >= width)
        return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

} // namespace

std::string FixedColumn(double value, int width, int decimals)
{
    std::string text;
    if (std::isnan(value))
        text = "nan";
    else if (std::isinf(value))
        text = value < 0 ? "-inf" : "inf";
    else
        text = FloatToFixedText(value, decimals);
    // A value that rounds to zero is written without a sign ("0.00000", not "-0.00000").
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return PadLeft(text, width);
}

std::string IntColumn(long long value, int width)
{
    return PadLeft(std::to_string(value), width);
}

NetworkReport::~NetworkReport()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void NetworkReport::Fail(const std::string &what, int error)
{
    if (!m_error.empty())
        return;
    m_error = what + ":\n\n" + m_fileName;
    if (error != 0)
        m_error += "\n\n" + std::string(std::strerror(error));
}

bool NetworkReport::Create(const std::string &dataFilePath)
{
    const std::string base = GetFullPathWithoutExtension(dataFilePath);
    for (int attempt = 0; attempt < MaxCreateAttempts; ++attempt) {
        m_fileName = GetNumberedFileName(base, ReportExtension, 0);
        // "x": the file is created new or not at all, so no report is ever written over.
        m_file = std::fopen(m_fileName.c_str(), "wx");
        if (m_file != nullptr)
            return true;
        if (errno != EEXIST)
            break;
    }
    Fail("Unable to create the adjustment report", errno);
    return false;
}

void NetworkReport::Write(const std::string &piece)
{
    if (m_file == nullptr || Failed())
        return;
    // UTF-8 like every file the program writes: the reader gives the names in UTF-8.
    if (std::fwrite(piece.data(), 1, piece.size(), m_file) != piece.size())
        Fail("Unable to write the adjustment report", errno);
}

bool NetworkReport::Close()
{
    if (m_file != nullptr) {
        errno = 0;
        const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
        const int flushError = errno;
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!flushed)
            Fail("Unable to write the adjustment report", flushError);
        else if (!closed)
            Fail("Unable to close the adjustment report", errno);
    }
    return !Failed();
}

void NetworkReport::Title(const std::string &dataFilePath, DateTime now)
{
    Write("Adjustment report: " + StripToBaseFileName(dataFilePath) + "\n");
    Write(FormatReportDate(now) + "\n");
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
    std::string lines;
    for (int row = 0; row < network.NodeCount(); ++row) {
        const NetNode &node = network.nodes[static_cast<std::size_t>(row)];
        lines += IntColumn(row, 4) + " " + PadRight(node.name, 20) + " ";
        if (cartesian) {
            lines += FixedColumn(node.easting, 11, 3) + " " + FixedColumn(node.northing, 11, 3) +
                     " " + FixedColumn(node.height, 11, 3) + "\n";
        } else {
            lines += FixedColumn(node.easting, 9, 1) + " " + FixedColumn(node.northing, 9, 1) + "\n";
        }
    }
    Write(lines);
}

void NetworkReport::MaxNodeMovement(const Network &network, int unknown, double correction)
{
    const int k = network.UnknownsPerNode();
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

void NetworkReport::ObservationLine(int row, const NetObservation &obs, const EPSG::UOM *unit,
                                    double sd, double weight, double residual, double w,
                                    double mde)
{
    auto inUnit = [unit](double value) { return unit ? unit->ConvertFromBase(value) : value; };
    Write(IntColumn(row, 4) + " " + PadRight(obs.label, 40) + " " +
          FixedColumn(inUnit(obs.value), 13, 5) + " " + FixedColumn(inUnit(sd), 10, 5) + " " +
          FixedColumn(weight, 15, 5) + " " + FixedColumn(inUnit(residual), 13, 5) + " " +
          FixedColumn(w, 13, 5) + " " + FixedColumn(mde, 13, 5) + "\n");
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
    int heldNode = -1;
    for (int row = 0; row < network.ObservationCount(); ++row) {
        const NetObservation &obs = network.observations[static_cast<std::size_t>(row)];
        if (obs.record != 0)
            continue;
        if (text.empty())
            text = "\nDATUM ADDED BY THE READER (the file observes none of these):\n";
        const bool bearing = obs.type == otBrng;
        text += IntColumn(row, 4) + " " + obs.label + " SD " + FloatToFixedText(obs.sd, 3) +
                (bearing ? " rad" : " m") + "\n";
        if (!bearing)
            heldNode = obs.from_index;
    }
    if (heldNode >= 0) {
        text += "The network is held at node " + network.nodes[static_cast<std::size_t>(heldNode)].name +
                "; its error ellipses are relative to this node.\n";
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
        if (obs.state > osUsed) {
            text += IntColumn(row, 4) + " " + obs.label + " " +
                    (obs.state == osAutoWeighted ? "Auto-weighted" : "Auto-rejected");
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
    for (int row = 0; row < network.NodeCount(); ++row) {
        const auto i = static_cast<std::size_t>(row);
        const NetNode &node = network.nodes[i];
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
    Write("\nNODE SUMMARY:\nNO SOLUTION: " + ReplaceText(reason, "\n\n", " - ") + "\n");
}

} // namespace Domain
