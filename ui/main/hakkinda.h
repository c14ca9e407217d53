#pragma once

// The about window: a borderless box over the main window with a banner, the
// product's name and version, the maker's contact rows and "Kapat".

#include <QDialog>

class TFRMHAKKINDA : public QDialog
{
    Q_OBJECT
public:
    explicit TFRMHAKKINDA(QWidget *parent = nullptr);
    ~TFRMHAKKINDA() override;

    // Creates the window, shows it modally and destroys it when it closes.
    static void open(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

extern TFRMHAKKINDA *FRMHAKKINDA;
