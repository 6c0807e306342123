// The fixture of window tests on the reference database built from the EPSG dataset and a fresh
// user database (ManagementFixture.h), with the application made and no message box answer or
// record left by the tests before.
#pragma once

#include <memory>

#include "../../Domain/EPSG/Management/ManagementFixture.h"
#include "GuiTestApp.h"
#include "Gui/Database/CRSManagerForm.h"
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

// The same with a CRS Manager window on the reference and the user database, made when first
// asked for and gone before the databases are.
class ManagerWindowTest : public RealDatabaseWindowTest {
protected:
    void TearDown() override
    {
        m_form.reset();
        GuiTest::FlushDeferredDeletes();
        Gui::ClearNextMessageBoxAnswer();
        RealDatabases::TearDown();
    }
    Gui::TCRSManagerForm &Manager()
    {
        if (!m_form)
            m_form = std::make_unique<Gui::TCRSManagerForm>(nullptr, &Ref(), &User(), nullptr, nullptr);
        return *m_form;
    }

    std::unique_ptr<Gui::TCRSManagerForm> m_form;
};
