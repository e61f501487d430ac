// The in-process fixture of the model tests: a CTq80Model over a fresh
// root with the shipped catalog, driven by Advance() and OnStored() without
// sockets or real time.
#pragma once

#include "model/Tq80Model.h"
#include "server/model_readers.h"
#include "support/SimProcess.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace tq80::test {

class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        options.root = dir.Path();
        WriteSettings("admin_password=ad min\noperator_password=op\nstandby_after_ms=0\n");
    }

    void WriteSettings(const std::string& text)
    {
        options.settingsPath = dir.Path() + "/settings.txt";
        std::ofstream(options.settingsPath) << text;
    }

    CTq80Model& Make()
    {
        model.reset();
        model = std::make_unique<CTq80Model>(loop, options, faults, catalog);
        return *model;
    }

    std::string File(const std::string& serverPath) const
    {
        std::ifstream f(model->HostPath(serverPath), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

    StatusView Status() { return StatusView(ReadStatusValues(model->StatusText())); }
    std::vector<ListedJob> List() { return ReadJobList(File(model->JobListPath())); }
    std::vector<std::vector<std::string>> Accounting()
    {
        return ReadAccounting(File(model->AccountingPath()));
    }

    // A control file as the console stores it (the stream service has
    // written it already; the model consumes it).
    void Control(const std::string& content)
    {
        std::string path = "/inq/control/" + std::to_string(10000000 + ++controlCount) + ".prt";
        std::ofstream(model->HostPath(path), std::ios::binary) << content;
        model->OnStored(path, content);
    }
    std::string Word(int section, int entry) const { return kestrel::CatalogText(catalog, section, entry); }

    // Advances in steps of stepMs until pred holds (true) or maxMs passed.
    bool AdvanceUntil(const std::function<bool()>& pred, double maxMs = 120000, double stepMs = 50)
    {
        for (double t = 0; t <= maxMs; t += stepMs) {
            if (pred())
                return true;
            model->Advance(stepMs);
        }
        return pred();
    }

    static std::string PostScript(const std::string& title, const std::string& owner, int pages,
                                  const std::string& extra = "")
    {
        std::string s = "%!PS-Adobe-3.0\n%%Title: " + title + "\n";
        if (!owner.empty())
            s += "%%For: " + owner + "\n";
        s += "%%Creator: model test\n" + extra + "%%EndComments\n";
        for (int p = 1; p <= pages; ++p)
            s += "%%Page: " + std::to_string(p) + " " + std::to_string(p) + "\nshowpage\n";
        return s + "%%EOF\n";
    }

    kestrel::test::TempDir dir;
    kestrel::CMessageCatalog catalog;
    EventLoop loop;
    FaultSettings faults;
    SimOptions options;
    std::unique_ptr<CTq80Model> model;
    int controlCount = 0;
};

} // namespace tq80::test
