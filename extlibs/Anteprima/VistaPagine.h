#pragma once
// The pages of a print one under the other, each drawn only while it is in
// view, so that a print of any length opens at once and holds nothing but
// what the draw function reads. The page count may grow while the view is
// shown (pages still being laid out). Home/End and Ctrl+Home/Ctrl+End go to
// the first and the last page; the page field ("Pagina") jumps to a typed page.
// A page wider than the view (landscape) opens fitted to the view's width.
#include <QAbstractScrollArea>
#include <QSizeF>
#include <functional>

class QLabel;
class QLineEdit;

class VistaPagine : public QAbstractScrollArea {
public:
    // foglio: the page in millimetres; disegna draws page `indice` (from 0)
    // in the view's pixels at zoom 1, origin at the page's top-left corner.
    VistaPagine(const QSizeF& foglio, std::function<void(QPainter&, int)> disegna, QWidget* padre = nullptr);

    int pagine() const { return m_pagine; }
    void impostaPagine(int n);
    // The page at the top of the view, from 0.
    int paginaInAlto() const;
    void vaiA(int indice);
    void zoom(double fattore);
    // The page's size in the view's pixels at zoom 1.
    QSizeF foglioPixel() const { return m_foglio; }
    // "Pagina" [field] "di N", bound to this view.
    QWidget* campoPagina(QWidget* padre);
    // Called when the page at the top or the page count changes.
    std::function<void()> cambiata;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int, int) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;

private:
    static constexpr int Passi = 10;    // scroll steps per page: no pixel height of the whole print
    static constexpr int Margine = 12;  // between pages, in pixels
    double altezza() const;
    void aggiornaBarre();
    void avvisa();
    void vaiAScritta();

    QSizeF m_foglio;
    std::function<void(QPainter&, int)> m_disegna;
    int m_pagine = 0;
    double m_zoom = 1.0;
    bool m_mostrata = false;
    QLineEdit* m_campo = nullptr;
    QLabel* m_di = nullptr;
};
