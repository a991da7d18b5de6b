#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// The gallery's pages. Each file of this folder registers its own pages with a static
// `gallery::Register`, so pieces of the toolkit add themselves without touching main.cpp.
namespace gallery {

struct Page {
    QString name;  // short, unique; also the --page argument and the screenshot's file name
    QString title; // shown on the navigation bar
    // Builds the page's content; it fills the screen below the 64-point navigation bar.
    std::function<QWidget *(QWidget *parent)> make;
    double shotDelay = 0.5; // seconds from opening the page to its --screenshot
};

inline std::vector<Page> &pages() {
    static std::vector<Page> all;
    return all;
}

struct Register {
    Register(QString name, QString title, std::function<QWidget *(QWidget *parent)> make,
             double shotDelay = 0.5) {
        pages().push_back({std::move(name), std::move(title), std::move(make), shotDelay});
    }
};

} // namespace gallery
