#pragma once
// The print preview of a list: its pages one under the other, drawn from the
// spool while in view, with print, zoom and the page field. It opens on page 1
// while later pages are still being laid out; their count grows as they come.
#include "Raccolta.h"
#include <QDialog>

class QLabel;
class QPushButton;
class VistaPagine;

namespace cm32l6 {

class FinestraAnteprima : public QDialog {
public:
    FinestraAnteprima(const QString& titolo, const QPageLayout& foglio, Raccolta& pagine, QWidget* padre);
    VistaPagine* vista() const { return m_vista; }
    // More pages are laid out.
    void aggiorna();
    // Every page is laid out: printing is possible; the status tells what
    // was done so that nothing is lost.
    void completa(const QString& avviso);

private:
    void stampa();

    QPageLayout m_foglio;
    Raccolta& m_pagine;
    VistaPagine* m_vista;
    QPushButton* m_stampa;
    QLabel* m_stato;
};

} // namespace cm32l6
