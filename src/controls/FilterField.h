#pragma once

#include <QLineEdit>

#include <functional>

// A single-line field that judges each keystroke and each paste, re-raises every key to the
// placing window and selects its whole text when it gets the focus.
class FilterField : public QLineEdit
{
    Q_OBJECT

public:
    // Returns True to refuse the key.
    using KeyDownHandler = std::function<bool(const QString &key)>;

    explicit FilterField(QWidget *parent = nullptr);

    void setKeyDownHandler(KeyDownHandler handler) { mKeyDownHandler = std::move(handler); }
    // The Edit menu's Paste while the field has the focus: True refuses the paste.
    bool EditPaste_Action();
    // Judges one key as typed now; True refuses it.
    bool refusesKey(const QString &key);

protected:
    virtual bool filterRefuses(const QString &key) const = 0;
    // Whether a text may not be pasted (or dropped) into the field.
    virtual bool refusesPastedText(const QString &text) const = 0;

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void pasteIfAllowed();

    KeyDownHandler mKeyDownHandler;
};
