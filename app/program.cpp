#include "app/globals.h"
#include "app/handlers.h"
#include "app/ids.h"
#include "app/window_data.h"
#include "platform/program.h"
#include "platform/runtime.h"

int ProgramEntry()
{
    RuntimeStartup();
    InitGlobals();
    AddExitRoutine(&FreeGlobals);
    LoadStartWindow(ids::MainWindow);
    RunMessageLoop();
    return 0;
}

const ProgramDescription& TheProgram()
{
    static const ProgramDescription program{
        {
            {"main", windowdata::Main},
            {"about", windowdata::About},
            {"font", windowdata::Font},
        },
        {
#define HANDLER(name) {#name, &name}
            HANDLER(OnMainWindowCreated),
            HANDLER(RenderSignatures),
            HANDLER(SaveSignatureImage),
            HANDLER(ShowAboutWindow),
            HANDLER(ShowFontWindowFromMain),
            HANDLER(ShowFontWindowFromAbout),
            HANDLER(OpenPrimaryDiskLink),
            HANDLER(OpenBackupDiskLink),
            HANDLER(OpenBackupSiteLink),
#undef HANDLER
        },
        {windowdata::Icon16, windowdata::Icon32, windowdata::Icon48},
    };
    return program;
}
