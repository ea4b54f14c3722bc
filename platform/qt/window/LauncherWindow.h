#pragma once

#include "launcher/Form1.h"
#include "platform/qt/window/ComboBoxList.h"
#include "platform/qt/window/ListWidgetList.h"
#include "platform/qt/window/PushButtonControl.h"

#include <QWidget>

class PlatformServices;

// The launcher's only window: a fixed-size top-level window with the game list,
// the song list, the launch button and four instruction labels, whose
// events run the handlers of the Form1 it owns.
class LauncherWindow : public QWidget
{
public:
    explicit LauncherWindow(PlatformServices &platform, QWidget *parent = nullptr);

    // Runs the start-up handler; call it once, before the window is shown.
    void load() { m_form.Form_Load(); }

private:
    // Declared in the order in which the window creates its controls; the
    // labels follow.
    ListWidgetList *m_comboSong;
    PushButtonControl *m_start;
    ComboBoxList *m_comboGame;

    Form1 m_form;
};
