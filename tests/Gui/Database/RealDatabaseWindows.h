// The fixture of window tests on the reference database built from the EPSG dataset and a fresh
// user database (ManagementFixture.h), with the application made and no message box answer or
// record left by the tests before.
#pragma once

#include "../../Domain/EPSG/Management/ManagementFixture.h"
#include "GuiTestApp.h"
#include "Gui/MessageBoxes.h"

class RealDatabaseWindowTest : public ManagementTest::RealDatabases {
protected:
    void SetUp() override
    {
        RealDatabases::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GuiTest::EnsureApplication();
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
    }
};
