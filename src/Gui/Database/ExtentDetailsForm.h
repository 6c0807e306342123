// The extent of something beside a World Mercator map on which it is drawn as a rectangle:
// an extent (an area of use on a version 9 database) by code, or the area covered by a NADCON
// grid file of the database folder by file name. Read-only; saves nothing.
#pragma once

#include <string>
#include <vector>

#include <QImage>

#include "Gui/Database/DBForm.h"

class QLabel;
class QLineEdit;

namespace Domain::EPSG {
class Area;
class Extent;
} // namespace Domain::EPSG

namespace Gui {

class TExtentDetailsForm : public DBForm {
    Q_OBJECT
public:
    // Entity mode: an extent (version 10 models) or an area (version 9) by code.
    TExtentDetailsForm(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top, int code);
    // NADCON mode: a ".las"/".los" file (any letter case) of the NADCON folder by name.
    TExtentDetailsForm(QWidget *owner, Domain::EPSG::EPSG_DB *db, int left, int top,
                       const std::string &nadconFileName);

    void LoadEntity(int code) override;
    void ShowEntity() override;

    bool IsFirstNadconFile() const;
    bool IsLastNadconFile() const;
    std::string GetNextNadconFile() const;
    std::string GetPreviousNadconFile() const;
    const std::vector<std::string> &NadconFiles() const { return m_nadconFiles; }
    void DrawExtentOnMap();
    const QImage &MapImage() const { return m_map; }

    // The NADCON grid files of a folder (".las" and ".los", any letter case), in listing order.
    static std::vector<std::string> ListNadconFiles(const std::string &folder);
    // The clean world map, made once.
    static const QImage &WorldMap();

    QLineEdit *Description, *ISO_A2, *ISO_A3, *ISO_N, *BoundN, *BoundS, *BoundE, *BoundW;
    QLineEdit *NadconFilePathEdit, *NadconNumCols, *NadconNumRows, *NadconNumLayers;
    QLabel *DescriptionLabel, *Map;
    QWidget *EntityIdMasterPanel, *EntityDetailsPanel, *EntityMetaMasterPanel, *NadconMetaPanel;

private:
    void Build(int left, int top);
    void NextPrevBtnClick(QObject *sender);

    Domain::EPSG::Area *m_area = nullptr;
    Domain::EPSG::Extent *m_extent = nullptr;
    std::string m_nadconName;
    std::string m_nadconPath;
    bool m_nadconMode = false;
    std::vector<std::string> m_nadconFiles;
    QImage m_map;
};

} // namespace Gui
