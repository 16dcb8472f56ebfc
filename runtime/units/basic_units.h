/*
 * Declares objects that are a Qt widget and a unit at once: each class inherits from both, and
 * widget() hands back the object itself, so the two sides share one lifetime. A unit is built from
 * its template, window and parent widget, and afterwards read() and write() reach its state by
 * property number. State that the Qt base does not hold sits in members such as m_type, m_border
 * or m_settings. The caption and picture classes have no ready-made Qt look and override
 * paintEvent() to draw themselves.
 */
#pragma once
// The unit kinds that wrap a standard widget or paint a caption: EditBox, Label, Button,
// CheckBox, PicBox, TransLabel and CommonDlg.

#include "runtime/drawing/captions.h"
#include "runtime/units/unit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <map>

namespace rt {

class EditBoxUnit : public QLineEdit, public Unit {
public:
    EditBoxUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;
    // QWidget::move() is not virtual and this overload hides it: a call through a QWidget pointer
    // reaches Qt's own move, while a call on the unit reaches this one.
    void move(Arg<int> left, Arg<int> top, Arg<int> width, Arg<int> height) override;

private:
    int minimumBoxHeight() const;
};

/// A caption unit: Label paints its background, TransLabel paints none.
class CaptionUnit : public QWidget, public Unit {
public:
    CaptionUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Numbers {
        int caption, effect, font, textColour, horizontal, wordWrap, vertical, border, backColour;
    };
    const Numbers& numbers() const;
    // Asks the template on each call, so no flag has to be kept in step; a kind other than
    // TransLabel counts as opaque.
    bool transparent() const { return tmpl().kind == UnitKind::TransLabel; }
    std::map<int, Value> m_settings;
};

class ButtonUnit : public QPushButton, public Unit {
public:
    ButtonUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;

private:
    int m_type = 0;
};

class CheckBoxUnit : public QCheckBox, public Unit {
public:
    CheckBoxUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;
};

class PicBoxUnit : public QWidget, public Unit {
public:
    PicBoxUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_border = 0;
    Colour m_back = DefaultColour;
};

/// A common dialog never shows a widget of its own; its settings are read and written by number.
class CommonDlgUnit : public QWidget, public Unit {
public:
    CommonDlgUnit(const UnitTemplate& tmpl, WindowId window, QWidget* parent);
    QWidget* widget() override { return this; }
    Value read(int property) override;
    void write(int property, const Value& value) override;
    // Being const, it cannot use the map's operator[], so asking for an absent number cannot add
    // an entry.
    Value setting(int number) const;

private:
    std::map<int, Value> m_settings;
};

} // namespace rt
