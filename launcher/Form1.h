#pragma once

#include "catalogue/GameEntry.h"
#include "platform/Control.h"
#include "platform/ListControl.h"
#include "platform/OfStruct.h"
#include "platform/PlatformServices.h"

#include <deque>
#include <string>

// The launcher's window logic: it owns the catalogue and the state its
// handlers share, and reaches its controls and the machine only through the
// interfaces it is given. Creating it routes the game list's click and the
// button's click to their handlers; whoever creates it calls Form_Load once
// before showing the window.
class Form1
{
public:
    Form1(ListControl &comboGame, ListControl &comboSong, Control &start, PlatformServices &platform);

    Form1(const Form1 &) = delete;
    Form1 &operator=(const Form1 &) = delete;

    void Form_Load();
    void ComboGame_Click();
    void Start_Click();

    const GameTable &games() const { return Games; }

private:
    bool probe(const std::string &fileName);
    void requireEssentialFile(const std::string &fileName, const std::string &message);
    // A message about a file the probe did not find names it, so that the
    // platform can add where it goes.
    void showMessage(const std::string &text, const std::string &title, unsigned style,
                     const std::string &missingFile = {});
    void showStartProblem(const std::string &problem);
    void showWaitingProblems();

    ListControl &ComboGame;
    ListControl &ComboSong;
    Control &Start;
    PlatformServices &Platform;

    GameTable Games;
    Flag Loading = FlagFalse;
    OfStruct ProbeBuffer;

    // A program that fails later is reported from the event loop, which also
    // runs while a message is open: its report waits for that message to
    // close rather than open a box inside it, and a report the user is reading
    // or that already waits is not shown twice.
    bool MessageOpen = false;
    std::string OpenProblem;
    std::deque<std::string> WaitingProblems;
};

// The title of the message that ends the launcher when the emulator or its
// library is missing.
inline constexpr char MissingEssentialFileTitle[] = "Missing essential file";

// The text that explains which archive a game is missing.
std::string MissingRomMessage(const GameEntry &game);
