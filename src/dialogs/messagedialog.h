#pragma once

#include <QDialog>
#include <QLabel>
#include <QSize>
#include <QString>

class QEvent;
class QPaintEvent;
class QTextDocument;

// The text of a message dialog. It asks for the width of its longest line,
// or less when told so (setWidestLine); a line wider than the label wraps
// at a word boundary where it has one and anywhere else otherwise, so a
// long path wraps too. Shown as plain or rich text as textFormat() says.
class MessageLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MessageLabel(QWidget *parent = nullptr);

    void setWidestLine(int pixels);
    // The widest line of the text when nothing wraps.
    int naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layOut(QTextDocument &document, int textWidth) const;

    int widestLine = QWIDGETSIZE_MAX;
};

// What MessageErr, InfoMessage and InfoMes2 share: their name, modality and
// icon, the language change, and a window sized to the text. The window is
// never wider than two thirds of the screen's free area; a text too wide for
// that wraps.
class MessageDialog : public QDialog
{
    Q_OBJECT
protected:
    MessageDialog(QWidget *parent, const QString &name, const char *className, bool modal, const char *icon);

    enum class Width
    {
        LongestLine, // as wide as the longest line (and the designed width)
        Designed     // the designed width; longer lines wrap
    };
    // The label that holds the message, the size the form is designed with
    // and how the width follows the text. Call once the form is built.
    void setMessageLabel(MessageLabel *label, const QSize &designed, Width width);
    // Sizes the window to the label's text; call after every new text.
    void fitToText();

    void changeEvent(QEvent *event) override;

protected slots:
    virtual void languageChange() = 0;

private:
    int widestWindow() const;

    MessageLabel *messageLabel = nullptr;
    QSize designedSize;
    Width widthRule = Width::LongestLine;
};
