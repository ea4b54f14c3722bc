#include "Form1.h"

#include <algorithm>

namespace {

// "(" + number + ")  " + text, the shape of every entry of both lists. Built by
// appending, which also keeps GCC 12 at -O3 from a false -Wrestrict on "(" + string.
std::string NumberedEntry(int number, const std::string &text)
{
    std::string entry = "(";
    entry += std::to_string(number);
    entry += ")  ";
    entry += text;
    return entry;
}

// The text of a missing archive's message, which says where it must be.
std::string missingRomText(const GameEntry &game, const std::string &archive, const std::string &where)
{
    return "The sound ROMs for " + game.Name + " were not found." + CR + CR
         + "Make sure that the file " + CR
         + "   > " + archive + " <" + CR
         + where;
}

} // namespace

Form1::Form1(ListControl &comboGame, ListControl &comboSong, Control &start, PlatformServices &platform)
    : ComboGame(comboGame), ComboSong(comboSong), Start(start), Platform(platform)
{
    ComboGame.setClickHandler([this] { ComboGame_Click(); });
    Start.setClickHandler([this] { Start_Click(); });
    Platform.setStartFailureHandler([this](const std::string &problem) { showStartProblem(problem); });
}

bool Form1::probe(const std::string &fileName)
{
    return Platform.ProbeFile(fileName, ProbeBuffer, OfExist) >= 0;
}

void Form1::requireEssentialFile(const std::string &fileName, const std::string &message)
{
    if (probe(fileName))
        return;
    // Nothing has been started yet whose failure could be waiting for this message.
    Platform.ShowMissingFileMessage(fileName, {}, message, MissingEssentialFileTitle, MbOk | MbIconError);
    Platform.EndProgram();
}

void Form1::Form_Load()
{
    requireEssentialFile("m1.exe", "M1.exe not found");
    // The M1 with a game database has zlib built in.
    if (probe("m1.xml")) {
        Emulator = M1Kind::Named;
        RomFolders = Platform.RomFolders();
    } else {
        requireEssentialFile("libz.dll", "libz.dll not found");
    }

    FillCatalogue(Games);

    Loading = FlagTrue;
    for (int g = 0; g < GameCount; ++g) {
        GameEntry &game = Games[g];
        game.Available = archiveFound(game) ? FlagTrue : FlagFalse;

        std::string entry = NumberedEntry(g, game.Name);
        if (!game.Available)
            entry += "  (n/a)";
        ComboGame.append(entry);
    }
    // Runs ComboGame_Click before returning, which fills the song list silently.
    ComboGame.setSelectedIndex(0);
    Loading = FlagFalse;
}

bool Form1::archiveFound(const GameEntry &game)
{
    if (Emulator == M1Kind::Numbered)
        return probe(game.ZipFile);
    return std::ranges::any_of(RomFolders,
                               [&](const std::string &folder) { return probe(folder + "/" + game.ShortName + ".zip"); });
}

void Form1::ComboGame_Click()
{
    const GameEntry &game = Games[ComboGame.selectedIndex()];

    std::vector<std::string> songs;
    songs.reserve(SongSlotCount);
    for (int i = 0; i < SongSlotCount; ++i)
        songs.push_back(NumberedEntry(i + 1, game.Songs[i]));
    ComboSong.clear();
    ComboSong.appendAll(songs);
    ComboSong.setSelectedIndex(0);

    if (game.Available) {
        ComboSong.setEnabled(true);
        Start.setEnabled(true);
        return;
    }

    ComboSong.setEnabled(false);
    Start.setEnabled(false);
    if (Loading)
        return;
    // With no folder to look in, there is nowhere for the platform to say the archive goes.
    if (Emulator == M1Kind::Numbered)
        showMessage(MissingRomMessage(game), "Missing ROM file", MbOk | MbIconInformation, game.ZipFile);
    else
        showMessage(MissingRomMessage(game, RomFolders), "Missing ROM file", MbOk | MbIconInformation,
                    RomFolders.empty() ? std::string() : game.ShortName + ".zip", RomFolders);
}

void Form1::Start_Click()
{
    const int game = ComboGame.selectedIndex();
    const int song = ComboSong.selectedIndex() + 1;
    // The song in plain decimal: the named M1 would read a leading zero as octal.
    const std::string gameWord = Emulator == M1Kind::Named ? Games[game].ShortName : std::to_string(game);
    const std::string commandLine = "m1.exe " + gameWord + " " + std::to_string(song);

    const StartResult result = Platform.StartProgram(commandLine, SwShowNormal);
    if (!result.started)
        showStartProblem(result.problem);
}

void Form1::showMessage(const std::string &text, const std::string &title, unsigned style,
                        const std::string &missingFile, const std::vector<std::string> &folders)
{
    MessageOpen = true;
    if (missingFile.empty())
        Platform.ShowMessage(text, title, style);
    else
        Platform.ShowMissingFileMessage(missingFile, folders, text, title, style);
    MessageOpen = false;
    // Unless this was one of them, the reports that waited for it follow.
    if (OpenProblem.empty())
        showWaitingProblems();
}

void Form1::showStartProblem(const std::string &problem)
{
    if (problem == OpenProblem
        || std::find(WaitingProblems.cbegin(), WaitingProblems.cend(), problem) != WaitingProblems.cend())
        return;
    WaitingProblems.push_back(problem);
    if (!MessageOpen)
        showWaitingProblems();
}

void Form1::showWaitingProblems()
{
    while (!WaitingProblems.empty()) {
        OpenProblem = WaitingProblems.front();
        WaitingProblems.pop_front();
        showMessage(OpenProblem, "Cannot start M1", MbOk | MbIconError);
    }
    OpenProblem.clear();
}

std::string MissingRomMessage(const GameEntry &game)
{
    return missingRomText(game, game.ZipFile, " is in the same directory as M1.exe.");
}

std::string MissingRomMessage(const GameEntry &game, const std::vector<std::string> &romFolders)
{
    return missingRomText(game, game.ShortName + ".zip",
                             romFolders.empty() ? " is in a folder that the [ROMPATH] section of M1's m1.ini names:"
                                                  " it names none."
                                                : " is in one of the folders where M1 looks for it.");
}
