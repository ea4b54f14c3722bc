#pragma once

#include "catalogue/GameEntry.h"
#include "platform/Control.h"
#include "platform/ListControl.h"
#include "platform/OfStruct.h"
#include "platform/PlatformServices.h"

#include <deque>
#include <string>
#include <vector>

// The two M1s the launcher serves, told apart by the game database (m1.xml)
// that the newer one keeps beside it. Numbered: one that takes a game's
// number, reads libz.dll and the archives by the catalogue's names beside it.
// Named: one that takes a game's short name and reads ShortName.zip in the
// folders of its ROM path; zlib is built into it.
enum class M1Kind { Numbered, Named };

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
    // Whether the game's archive is where the M1 found reads it.
    bool archiveFound(const GameEntry &game);
    // A message about a file the probe did not find names it, and the folders
    // where it was looked for, so that the platform can add where it goes.
    void showMessage(const std::string &text, const std::string &title, unsigned style,
                     const std::string &missingFile = {}, const std::vector<std::string> &folders = {});
    void showStartProblem(const std::string &problem);
    void showWaitingProblems();

    ListControl &ComboGame;
    ListControl &ComboSong;
    Control &Start;
    PlatformServices &Platform;

    GameTable Games;
    Flag Loading = FlagFalse;
    // Which M1 was found, told once as the launcher starts; and for one with
    // m1.xml, the folders where it looks for the archives.
    M1Kind Emulator = M1Kind::Numbered;
    std::vector<std::string> RomFolders;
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

// The text that explains which archive a game is missing, for each M1;
// for a named one that looks in no folder at all, the text says so.
std::string MissingRomMessage(const GameEntry &game);
std::string MissingRomMessage(const GameEntry &game, const std::vector<std::string> &romFolders);
