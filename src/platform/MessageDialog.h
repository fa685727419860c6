#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Platform {

enum class DialogIcon { None, Stop, Question, Caution, Note };

// One modal question or message. Every dialog of the program is shown through showDialog().
struct DialogRequest
{
    QString title;
    QString message;
    QString explanation;
    QStringList buttons;    // captions, in the order they are offered
    int defaultButton = -1; // index into buttons pressed by Return; -1 for none
    int escapeButton = -1;  // index into buttons pressed by Escape; -1 for none
    DialogIcon icon = DialogIcon::None;
    QWidget *parent = nullptr;
};

// Shows the dialog modally and returns the index of the pressed button, or -1 when the dialog
// was closed without one. With BRENVALE_TEST_DIALOGS=<file> set no dialog is shown: the request
// is appended to that file as one JSON line and answered by the responder, else with its
// default button.
int showDialog(const DialogRequest &request);

// Whether dialogs are answered by the test hook (the environment's log file or an in-process
// responder) instead of being shown. Windows that stand in for a dialog follow it too.
bool dialogsHeadless();

// Tests answer dialogs in-process; the responder returns the index of the button to press.
using DialogResponder = std::function<int(const DialogRequest &)>;
void setDialogResponder(DialogResponder responder);

// The JSON line that the test hook writes for a request.
QByteArray dialogLogLine(const DialogRequest &request);

// From the start of a quit to the program's end no dialog opens: showDialog() writes the request
// to the log (and the test hook's file, when set) and answers -1, and any other modal dialog or
// popup menu is rejected as it shows.
// Those open now are rejected too, so that the calls waiting in them return; true when there
// was one.
bool refuseDialogs();
bool dialogsRefused();
// Dialogs show again: an application object ends without the program ending (tests).
void allowDialogs();

// Rejects every modal dialog and closes every popup menu open now, so that the calls waiting in
// them return; true when there was one.
bool rejectOpenDialogs();

} // namespace Platform
