#pragma once
// Sample pictures for the gallery, drawn in code at any size.
#include <QIcon>
#include <QPixmap>

namespace controls::gallery {

enum class Picture { kRun, kReconnect, kKey, kServer, kLog, kSettings, kGlobe, kMail };

QPixmap DrawPicture(Picture picture, int side);

// The picture at 16, 32 and 64 pixels: sharp in small and large icon lists
// on screens of device pixel ratio 1 and 2.
QIcon PictureIcon(Picture picture);

}  // namespace controls::gallery
