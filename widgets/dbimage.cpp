/*
 * Shows and edits a picture held as JPEG bytes in one field of the bound data set. showValue reads
 * the field only while the widget is visible, and skips reading when sameSource finds the same
 * blob id or bytes as before. setPicture keeps the bytes, their decoded QImage and a cached scaled
 * pixmap for painting. Every command that changes the picture (cut, paste, clear, load) goes
 * through takePicture, which first checks canEdit and then calls userChanged. Pasted and loaded
 * data first passes through toJpeg, so m_data only ever receives JPEG bytes.
 */
#include "widgets/dbimage.h"

#include "dataset/dataset.h"
#include "fb/statement.h"
#include "widgets/dialogs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>

namespace {

const QString JpegMime = QStringLiteral("image/jpeg");

// Whether two values of the field are the same stored picture: the same blob
// id, or the same data.
bool sameSource(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    const int blobType = qMetaTypeId<fb::BlobId>();
    if (a.userType() == blobType || b.userType() == blobType) {
        if (a.userType() != b.userType())
            return false;
        const auto x = a.value<fb::BlobId>();
        const auto y = b.value<fb::BlobId>();
        return x.high == y.high && x.low == y.low;
    }
    return a.toByteArray() == b.toByteArray();
}

QImage decode(const QByteArray &data, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The automatic transform applies the picture's stored orientation, so a rotated photograph is
    // shown upright. The format is read before the image so that toJpeg can tell JPEG input apart.
    reader.setAutoTransform(true);
    if (format)
        *format = reader.format();
    return reader.read();
}

// The picture formats this build reads, for the load dialog's filter.
QString pictureFilter()
{
    // Only the listed suffixes that the installed image plugins can read enter the filter. For
    // example, without a WebP plugin "*.webp" is left out.
    QStringList patterns;
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char *suffix : {"jpg", "jpeg", "png", "bmp", "gif", "tif", "tiff", "webp"})
        if (readable.contains(QByteArray(suffix)))
            patterns << QStringLiteral("*.%1").arg(QLatin1String(suffix));
    return QStringLiteral("Resim dosyaları (%1);;Tüm dosyalar (*)").arg(patterns.join(u' '));
}

} // namespace

DbImage::DbImage(QWidget *parent) : QFrame(parent), DbEditor(this)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    // Each action is appended to m_actions as it is made, so the order of these calls is the order
    // of the context menu.
    const auto action = [this](const QString &text, void (DbImage::*slot)()) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        m_actions.append(a);
        return a;
    };
    m_cut = action(QStringLiteral("Kes"), &DbImage::cut);
    m_copy = action(QStringLiteral("Kopyala"), &DbImage::copy);
    m_paste = action(QStringLiteral("Ya&pıştır"), &DbImage::paste);
    m_clear = action(QStringLiteral("Sil"), &DbImage::clear);
    m_load = action(QStringLiteral("Yük&le..."), &DbImage::load);
    m_save = action(QStringLiteral("Farklı K&aydet..."), &DbImage::saveAs);
}

QSize DbImage::sizeHint() const
{
    return QSize(153, 191);
}

void DbImage::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// ---------------------------------------------------------------------------
// Showing and writing

void DbImage::showValue()
{
    // A hidden editor never touches the database. m_stale makes showEvent call refresh() once the
    // widget is on screen.
    if (!isVisible()) {
        m_stale = true; // read when shown
        return;
    }
    m_stale = false;
    const int f = fieldIndex();
    const int row = currentRow();
    const QVariant v = f >= 0 ? dataSet()->value(row, f) : QVariant();
    // If the value is still the same blob id or the same bytes, the picture is not read or decoded
    // again, and m_blobReads stays unchanged.
    if (sameSource(v, m_source))
        return;
    QByteArray bytes;
    if (v.userType() == qMetaTypeId<fb::BlobId>()) {
        ++m_blobReads;
        bytes = dataSet()->blob(row, f);
    } else {
        bytes = v.toByteArray();
    }
    setPicture(bytes);
    m_source = v;
}

void DbImage::writeValue()
{
    // An empty picture is written as NULL, not as an empty byte array.
    dataSet()->setFieldValue(fieldIndex(), m_data.isEmpty() ? QVariant() : QVariant(m_data));
}

void DbImage::clearDisplay()
{
    setPicture(QByteArray());
    m_source = QVariant();
}

void DbImage::setPicture(const QByteArray &jpeg)
{
    m_data = jpeg;
    // Bytes that do not decode leave m_image null while m_data still holds them. In that case copy
    // and save still work, but paintEvent shows the empty text.
    m_image = jpeg.isEmpty() ? QImage() : decode(jpeg);
    // Dropping the cached pixmap forces paintEvent to scale the new image again.
    m_scaled = QPixmap();
    update();
}

void DbImage::takePicture(const QByteArray &jpeg)
{
    if (!canEdit())
        return;
    // m_source is set to the new bytes. When the record's value later holds these same bytes,
    // sameSource matches them and showValue does not decode them again.
    showing([&] {
        setPicture(jpeg);
        m_source = jpeg.isEmpty() ? QVariant() : QVariant(jpeg);
    });
    userChanged();
}

QByteArray DbImage::toJpeg(const QByteArray &data)
{
    QByteArray format;
    const QImage image = decode(data, &format);
    if (image.isNull())
        return QByteArray();
    // JPEG input is returned byte for byte, which also keeps any metadata in the file.
    if (format == "jpeg")
        return data; // kept as it came, without a second compression
    return toJpeg(image);
}

QByteArray DbImage::toJpeg(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    // JPEG has no transparency: what is transparent becomes white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!flat.save(&buffer, "JPEG", 90))
        return QByteArray();
    return out;
}

// ---------------------------------------------------------------------------
// Commands

void DbImage::cut()
{
    if (!canEdit() || m_data.isEmpty())
        return;
    // The picture reaches the clipboard before it is cleared. A read-only editor returns earlier,
    // so nothing is copied either.
    copy();
    takePicture(QByteArray());
}

void DbImage::copy()
{
    if (m_data.isEmpty())
        return;
    // The clipboard takes ownership of the QMimeData. Both the decoded image and the raw JPEG are
    // offered, so a paste back into a DbImage keeps the exact bytes.
    auto *mime = new QMimeData;
    if (!m_image.isNull())
        mime->setImageData(m_image);
    mime->setData(JpegMime, m_data);
    QApplication::clipboard()->setMimeData(mime);
}

void DbImage::paste()
{
    if (!canEdit())
        return;
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QByteArray jpeg;
    // Raw JPEG data is preferred. If it is missing or does not decode, the clipboard's image is
    // encoded instead.
    if (mime->hasFormat(JpegMime))
        jpeg = toJpeg(mime->data(JpegMime));
    if (jpeg.isEmpty() && mime->hasImage())
        jpeg = toJpeg(qvariant_cast<QImage>(mime->imageData()));
    if (!jpeg.isEmpty())
        takePicture(jpeg);
}

void DbImage::clear()
{
    if (canEdit() && !m_data.isEmpty())
        takePicture(QByteArray());
}

void DbImage::load()
{
    if (!canEdit())
        return;
    // An empty path means the dialog was cancelled, and nothing changes.
    const QString path =
        Dialogs::instance().openFileName(this, QStringLiteral("Resim Yükle"), pictureFilter());
    if (!path.isEmpty())
        loadFile(path);
}

bool DbImage::loadFile(const QString &path)
{
    if (!canEdit())
        return false;
    QByteArray jpeg;
    QFile file(path);
    // An unreadable file and data that is not a picture both leave jpeg empty, so both end in the
    // same message.
    if (file.open(QIODevice::ReadOnly))
        jpeg = toJpeg(file.readAll());
    if (jpeg.isEmpty()) {
        showError(QStringLiteral("Resim dosyası okunamadı: %1").arg(QDir::toNativeSeparators(path)),
                  this);
        return false;
    }
    takePicture(jpeg);
    return true;
}

void DbImage::saveAs()
{
    if (m_data.isEmpty())
        return;
    const QString path = Dialogs::instance().saveFileName(
        this, QStringLiteral("Resmi Farklı Kaydet"),
        QStringLiteral("JPEG resmi (*.jpg *.jpeg);;PNG resmi (*.png);;BMP resmi (*.bmp)"),
        QStringLiteral("jpg"));
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    QSaveFile out(path);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        // Only PNG and BMP are encoded again from the decoded image. Any other suffix, and any
        // picture that failed to decode, receives the stored JPEG bytes unchanged.
        if ((suffix == QLatin1String("png") || suffix == QLatin1String("bmp")) && hasPicture())
            ok = m_image.save(&out, suffix.toLatin1().constData());
        else
            ok = out.write(m_data) == m_data.size();
        // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
        // as it was.
        ok = ok && out.commit();
    }
    if (!ok)
        showError(
            QStringLiteral("Resim dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(path)),
            this);
}

void DbImage::updateActions()
{
    // These states are computed just before the menu opens, so Paste follows whatever the
    // clipboard holds at that moment.
    const bool editable = canEdit();
    const bool has = !m_data.isEmpty();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    m_cut->setEnabled(editable && has);
    m_copy->setEnabled(has);
    m_paste->setEnabled(editable && mime && (mime->hasImage() || mime->hasFormat(JpegMime)));
    m_clear->setEnabled(editable && has);
    m_load->setEnabled(editable);
    m_save->setEnabled(has);
}

// ---------------------------------------------------------------------------
// Events

void DbImage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect area = contentsRect();
    if (m_image.isNull()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::PlaceholderText));
        p.drawText(area.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8(EmptyText));
    } else {
        const qreal ratio = devicePixelRatioF();
        // The target size is in device pixels, so the scaled pixmap stays sharp on high-density
        // screens.
        const QSize target = area.size() * ratio;
        // Scaling with KeepAspectRatio fills the target in at least one dimension, so the cache is
        // rebuilt only when neither its width nor its height matches. For example, a 100×200
        // target with a cached 100×150 pixmap keeps the cache.
        if (m_scaled.isNull() ||
            (m_scaled.width() != target.width() && m_scaled.height() != target.height())) {
            m_scaled = QPixmap::fromImage(
                m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_scaled.setDevicePixelRatio(ratio);
        }
        const QSizeF size = m_scaled.deviceIndependentSize();
        // Centres the picture; the spare space is split evenly on both sides of the shorter
        // dimension.
        const QPointF at(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
        p.drawPixmap(at, m_scaled);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(area.adjusted(0, 0, -1, -1));
    }
}

void DbImage::resizeEvent(QResizeEvent *event)
{
    // A new size always causes a fresh scale on the next paint.
    m_scaled = QPixmap();
    QFrame::resizeEvent(event);
}

void DbImage::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_stale)
        refresh();
}

void DbImage::contextMenuEvent(QContextMenuEvent *event)
{
    updateActions();
    QMenu::exec(m_actions, event->globalPos(), nullptr, this);
}

void DbImage::keyPressEvent(QKeyEvent *event)
{
    if (clearOnDelete(event))
        return;
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else
        QFrame::keyPressEvent(event);
}

bool DbImage::event(QEvent *event)
{
    // Delete and the clipboard keys belong to the picture while it has the
    // focus, not to a shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((deleteClears() && key->key() == Qt::Key_Delete &&
             key->modifiers() == Qt::NoModifier) ||
            key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) ||
            key->matches(QKeySequence::Paste)) {
            // Accepting the ShortcutOverride delivers the key to keyPressEvent instead of letting
            // a window shortcut with the same keys fire.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QFrame::event(event);
}
