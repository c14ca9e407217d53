#pragma once

// A picture kept as JPEG data in a binary blob field (a person's photograph).
//
// The picture is scaled to fit, keeping its proportions; without one the
// editor asks for a right click. The context menu offers cut, copy, paste,
// clear, load from a file and save to a file; Delete clears when
// setDeleteClears(true). Pictures of other formats are turned into JPEG when
// loaded or pasted. While the editor (or its panel) is disabled or read-only
// nothing changes the picture; the menu then offers only copying and saving.
//
// The blob is read from the database only when the editor is on screen, and
// read again only when the record's blob changes, not on every refresh.

#include "widgets/dbeditor.h"

#include <QByteArray>
#include <QFrame>
#include <QImage>
#include <QPixmap>

class QAction;

class DbImage : public QFrame, public DbEditor
{
    Q_OBJECT
public:
    explicit DbImage(QWidget *parent = nullptr);

    // The JPEG data shown (empty: no picture) and its decoded image.
    const QByteArray &data() const { return m_data; }
    const QImage &image() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }

    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const override { return m_readOnly; }

    // The context menu's commands.
    void cut();
    void copy();
    void paste();
    void clear();
    void load();   // asks for a file
    void saveAs(); // asks for a file name
    // Loads a picture file; a file that is not a readable picture gets a
    // message and changes nothing. Returns whether the picture was taken.
    bool loadFile(const QString &path);

    // The menu's actions, in order (for the windows' tests).
    QList<QAction *> menuActions() const { return m_actions; }
    // How often the blob has been read from the database.
    int blobReads() const { return m_blobReads; }

    QSize sizeHint() const override;

    static constexpr char EmptyText[] = "Resim için sağ tıklayınız.";

    // JPEG data for a picture: JPEG data that decodes is kept as it is,
    // anything else is decoded and written as JPEG (quality 90, transparent
    // parts on white). Empty when the data is not a readable picture.
    static QByteArray toJpeg(const QByteArray &data);
    static QByteArray toJpeg(const QImage &image);

protected:
    void showValue() override;
    void writeValue() override;
    void clearDisplay() override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setPicture(const QByteArray &jpeg);
    void takePicture(const QByteArray &jpeg); // shows and writes
    void updateActions();

    QByteArray m_data;
    QImage m_image;
    QPixmap m_scaled;
    bool m_readOnly = false;
    bool m_stale = true; // the record changed while the editor was hidden
    // What the shown picture came from: the blob's id, or the data in the
    // record's buffer.
    QVariant m_source;
    int m_blobReads = 0;
    QList<QAction *> m_actions;
    QAction *m_cut, *m_copy, *m_paste, *m_clear, *m_load, *m_save;
};
