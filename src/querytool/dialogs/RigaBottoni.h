#pragma once
// Rows of dialog buttons.
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>
#include <initializer_list>

// Buttons in one row, centred.
inline QHBoxLayout* RigaCentrata(std::initializer_list<QWidget*> Bottoni)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    for (QWidget* w : Bottoni) b->addWidget(w);
    b->addStretch();
    return b;
}

// Buttons in one row, to the right.
inline QHBoxLayout* RigaADestra(std::initializer_list<QWidget*> Bottoni)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    for (QWidget* w : Bottoni) b->addWidget(w);
    return b;
}

// Controls that one choice of the dialog shows and another hides keep their
// place: the dialog keeps its size and "OK" does not move under the mouse.
inline void TieniPosto(std::initializer_list<QWidget*> Controlli)
{
    for (QWidget* w : Controlli) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
}

// Enter answers the dialog only through its OK: no other button takes it,
// neither as the first one nor when it has the focus, since Enter pressed
// to end a typed value must never run a command. Without OK, Enter presses
// no button. Called once every button exists.
inline void InvioSoloSu(QWidget* Dialogo, QPushButton* OK)
{
    for (QPushButton* b : Dialogo->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (OK) OK->setDefault(true);
}
