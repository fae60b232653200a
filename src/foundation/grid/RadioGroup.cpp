/*
 * A group box whose radio buttons are built from a string list. Each button's id equals its
 * position in the list, so the button group's checked id is the item index. Clicks are passed on
 * as clicked(index).
 */
#include "foundation/grid/RadioGroup.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& Titolo, QWidget* parent)
    : QGroupBox(Titolo, parent), m_gruppo(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(6, 2, 6, 2);
    connect(m_gruppo, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

void TRadioGroup::SetItems(const QStringList& Voci, int Colonne)
{
    // The old index is kept across a rebuild: with item 1 checked, a new list of two keeps item 1,
    // but a list of one leaves nothing checked.
    const int scelto = ItemIndex();
    for (QAbstractButton* b : m_gruppo->buttons()) {
        m_gruppo->removeButton(b);
        delete b;
    }
    m_voci = Voci;
    for (int i = 0; i < Voci.size(); ++i) {
        auto* b = new QRadioButton(Voci[i], this);
        m_gruppo->addButton(b, i);
        // Row-major layout: with Colonne 3, item 4 goes to row 1, column 1; qMax stops 0 columns
        // from dividing by zero.
        m_layout->addWidget(b, i / qMax(1, Colonne), i % qMax(1, Colonne));
    }
    SetItemIndex(scelto);
}

int TRadioGroup::ItemIndex() const { return m_gruppo->checkedId(); }

void TRadioGroup::SetItemIndex(int i)
{
    if (QAbstractButton* b = m_gruppo->button(i)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its checked button, so exclusivity is turned off while
    // all buttons are cleared.
    m_gruppo->setExclusive(false);
    for (QAbstractButton* x : m_gruppo->buttons()) x->setChecked(false);
    m_gruppo->setExclusive(true);
}
