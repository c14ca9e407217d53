#pragma once

// How the data grid draws and edits its cells.

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include "dataset/formats.h"
#include "widgets/calendarpopup.h"
#include "widgets/errorreport.h"
#include "widgets/grid/datagrid_p.h"

#include <QAction>

namespace gridimpl {

// ---------------------------------------------------------------------------
// Cells: no focus frame, the colour hook, check marks for yes/no fields, a tip
// only for texts that do not fit, and the in-place editor.

// What a masked column shows for each character, as a password editor does.
inline constexpr QChar MaskCharacter = QChar(0x25CF);

class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(DataGrid::Private *d, QObject *parent) : QStyledItemDelegate(parent), d(d) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int field = d->fieldOf(index.column());
        const QString checkedText =
            d->validColumn(index.column()) ? d->columns[index.column()].checkedText : QString();
        if (field < 0 || !d->dataSet ||
            (d->dataSet->field(field).kind != fb::Kind::Boolean && checkedText.isEmpty())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QVariant v = d->dataSet->value(index.row(), field);
        QStyleOptionViewItem check = opt;
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, w);
        check.rect = QRect(0, 0, side, side);
        check.rect.moveCenter(opt.rect.center());
        check.state = opt.state & ~QStyle::State_HasFocus;
        const bool on = checkedText.isEmpty()
                            ? v.toBool()
                            : v.toString().trimmed().compare(checkedText, Qt::CaseInsensitive) == 0;
        check.state |= v.isNull() ? QStyle::State_NoChange
                       : on       ? QStyle::State_On
                                  : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, w);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.text.isEmpty() || textFits(opt, view)) {
            QToolTip::hideText();
            return true;
        }
        QString tip = opt.text;
        if (Qt::mightBeRichText(tip))
            tip = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped());
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
        return true;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        const int field = d->fieldOf(index.column());
        if (field >= 0 && d->dataSet) {
            // Digits are optional in the masks: an emptied or half-typed
            // value still reaches the data set, which empties the field or
            // says what is wrong, instead of being dropped without a word.
            switch (d->dataSet->field(field).kind) {
            case fb::Kind::Date: {
                e->setInputMask(QStringLiteral("00.00.0000;_"));
                QAction *open =
                    e->addAction(CalendarPopup::icon(e->palette()), QLineEdit::TrailingPosition);
                open->setToolTip(QStringLiteral("Takvim"));
                QObject::connect(open, &QAction::triggered, e, [this, e] { openCalendar(e); });
                e->setProperty("gridDateEditor", true);
                break;
            }
            case fb::Kind::Time:
                e->setInputMask(QStringLiteral("00:00;_"));
                break;
            case fb::Kind::Text:
                // As long as the column takes, no longer.
                if (d->dataSet->field(field).charLength > 0)
                    e->setMaxLength(d->dataSet->field(field).charLength);
                break;
            default:
                break;
            }
            if (d->columns[index.column()].alignment & Qt::AlignRight)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        d->editor = e;
        d->editorIndex = index;
        return e;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<QLineEdit *>(editor);
        const int field = d->fieldOf(index.column());
        if (e && field >= 0 && d->dataSet)
            e->setText(d->dataSet->displayText(index.row(), field));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        // A text the record refuses is reported, and its editor stays open
        // (the view asks to close it next, and is told no).
        d->refusedEditor = nullptr;
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            const QString text = editorText(e);
            if (!guarded(d->q, [&] { d->writeCell(index, text); }))
                d->refusedEditor = editor;
        }
    }

    // Opens the calendar of a date cell's editor; a picked day is written at once.
    void openCalendar(QLineEdit *e) const
    {
        auto *popup = e->findChild<CalendarPopup *>(QString(), Qt::FindDirectChildrenOnly);
        if (!popup) {
            popup = new CalendarPopup(e, [d = d, e](QDate day) {
                e->setText(ds::formats::date(day));
                e->setFocus(Qt::PopupFocusReason);
                if (e == d->editor)
                    guarded(d->q, [&] { d->writeCell(d->editorIndex, editorText(e)); });
            });
        }
        popup->openAt(QDate::fromString(editorText(e), ds::formats::dateFormat));
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *e = qobject_cast<QLineEdit *>(object);
        if (!e || e != d->editor)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress)
            return keyPressed(e, static_cast<QKeyEvent *>(event)) ||
                   QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Another window coming up (a message box) or a popup of the
            // editor's own: the editor stays as it is.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            // Leaving for another control: a text that does not convert stays
            // in its editor, without a word yet; moving the row or posting the
            // record reports it.
            if (!writesSilently(e))
                return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Keys the grid's cell editors handle themselves; true when used.
    bool keyPressed(QLineEdit *e, QKeyEvent *key)
    {
        const bool plain =
            key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        const bool isDate = e->property("gridDateEditor").toBool();
        if (isDate && (key->key() == Qt::Key_F4 ||
                       (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)))) {
            openCalendar(e);
            return true;
        }
        const int column = d->editorIndex.column();
        if (key->key() == Qt::Key_Delete && plain && d->validColumn(column) &&
            d->columns[column].deleteClears) {
            e->clear();
            e->setCursorPosition(0);
            guarded(d->q, [&] { d->writeCell(d->editorIndex, QString()); });
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if ((enter || tab) && !(key->modifiers() & Qt::ControlModifier)) {
            // The text goes into the record first; a refused one stays here.
            d->refusedEditor = nullptr;
            if (!guarded(d->q, [&] { d->writeCell(d->editorIndex, editorText(e)); }))
                return true;
            if (enter && d->enterNextCell) {
                d->enterToNextCell();
                return true;
            }
            // Written: the editor closes as the key asks, whether or not the
            // mask's blanks are all filled (an emptied date is no value).
            EndEditHint hint = SubmitModelCache;
            if (key->key() == Qt::Key_Tab)
                hint = EditNextItem;
            else if (key->key() == Qt::Key_Backtab)
                hint = EditPreviousItem;
            emit closeEditor(e, hint);
            return true;
        }
        return false;
    }

    // Writes the editor's text into the record without a message; false when
    // the text does not convert.
    bool writesSilently(QLineEdit *e)
    {
        try {
            d->writeCell(d->editorIndex, editorText(e));
        } catch (const ds::InputError &) {
            return false;
        } catch (...) {
            // Other refusals are reported when the view commits the text.
        }
        return true;
    }

public:
    static bool textFits(const QStyleOptionViewItem &opt, const QAbstractItemView *view)
    {
        const QWidget *w = opt.widget ? opt.widget : view;
        QStyle *style = w->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        return opt.fontMetrics.horizontalAdvance(opt.text) <= textRect.width() - 2 * margin;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        if (d->validColumn(index.column())) {
            const GridColumn &c = d->columns[index.column()];
            if (c.masked && !option->text.isEmpty())
                option->text = QString(option->text.size(), MaskCharacter);
            if (!c.icon.isNull()) {
                option->icon = c.icon;
                option->features |= QStyleOptionViewItem::HasDecoration;
                option->decorationAlignment = Qt::AlignCenter;
                option->decorationSize = QSize(16, 16);
            }
        }
        if (d->textColor) {
            const QColor c = d->textColor(index.row(), index.column());
            if (c.isValid()) {
                option->palette.setColor(QPalette::Text, c);
                option->palette.setColor(QPalette::HighlightedText, c);
            }
        }
    }

private:
    DataGrid::Private *d;
};

} // namespace gridimpl
