// The database windows' fixture: the reference rows (with World Mercator) written to a file in a
// temporary folder and opened read-only, and the same rows in a user database opened writable.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "GuiTestApp.h"
#include "Gui/MessageBoxes.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::EnsureApplication();
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        const auto refFile = DatabaseFiles::WriteReferenceFile(
            dir.Path(), DatabaseFiles::WorldMercatorRows(), "epsg_v10.db");
        ref = DatabaseFiles::OpenReference(refFile);
        const auto userFile = DatabaseFiles::WriteReferenceFile(
            dir.Path(), std::string(DatabaseFiles::WorldMercatorRows()) + ExtraUserRows(), "epsg_user_v10.db");
        user = DatabaseFiles::OpenUser(userFile);
    }
    void TearDown() override
    {
        Flush();
        Gui::ClearNextMessageBoxAnswer();
    }
    virtual std::string ExtraUserRows() const { return ""; }

    // Lets released forms go.
    static void Flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string Query(const std::string &sql)
    {
        auto result = user->GetSQLite()->ExecuteQuery(sql);
        return result ? result->GetString(0) : std::string("<no row>");
    }
    int Count(const std::string &fromWhere)
    {
        return user->GetSQLite()->ExecuteScalar("select count(*) " + fromWhere);
    }

    TestSupport::TempDir dir;
    std::unique_ptr<Domain::EPSG::EPSG_DB> ref;
    std::unique_ptr<Domain::EPSG::EPSG_DB> user;
};
