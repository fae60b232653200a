#pragma once
// Rows of dialog buttons.
#include <QHBoxLayout>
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
