#pragma once

#include "account/menu_model.h"

#include <QList>
#include <QWidget>

// The side menu of every page frame: the dark rail (70 wide) with the logo, the sections' rail
// destinations (the one of menuIndex marked), and at its foot the first-administrator button
// or the sign-out and settings buttons, then the version tag; to its right the light sub-panel
// (180 wide) of the selected section when that section has sub entries (the one of
// menuSubIndex selected). It is built from a menu model and the globals as they stand.
class SideMenu final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SideMenu)

public:
    explicit SideMenu(QList<MenuEntry> model, QWidget *parent = nullptr);

    // Rebuilds the menu from model and the globals.
    void setModel(QList<MenuEntry> model);
    const QList<MenuEntry> &model() const { return m_model; }
    // Whether the sub-panel shows, and the width the menu takes (250 with it, 70 without).
    bool showsSubPanel() const;
    int menuWidth() const;

private:
    void rebuild();
    QWidget *buildRail(const SideMenuState &state);
    QWidget *buildSubPanel(const MenuEntry &section);

    QList<MenuEntry> m_model;
    QWidget *m_content = nullptr;
};
