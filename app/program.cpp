/*
 * Starts the program in a fixed order and describes it to the runtime. The tables must exist
 * before the main window loads, because OnMainWindowCreated fills them and then renders from them.
 */
#include "program.h"

#include "globals.h"
#include "handlers.h"
#include "ids.h"
#include "platform/program.h"
#include "platform/runtime.h"
#include "window_data.h"

void startUp()
{
    RuntimeStartup();
    InitGlobals();
    AddExitRoutine(&FreeGlobals);
    LoadStartWindow(ids::MainWindow);
}

int ProgramEntry()
{
    startUp();
    RunMessageLoop();
    return 0;
}

const ProgramDescription& TheProgram()
{
    // Built on the first call and shared by later ones. HANDLER stores each function under its own
    // name as text, so renaming a handler also changes the name the window templates must use.
    static const ProgramDescription program {
        "墨迹工坊",
        {
            { "main", windowdata::Main },
            { "about", windowdata::About },
            { "font", windowdata::Font },
        },
        {
#define HANDLER(name) { #name, &name }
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
        { windowdata::Icon16, windowdata::Icon32, windowdata::Icon48 },
    };
    return program;
}
