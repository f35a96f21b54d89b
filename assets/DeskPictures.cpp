#include "assets/DeskPictures.h"

#include <string>

#include "assets/EmbeddedPictures.h"

namespace pool {

void LoadDeskPictures(Desk& target) {
    DeskPictures& p = target.pictures;
    p.background = GamePicture("table");
    p.GreenDesk = p.background;
    p.deskcopy = p.background;
    p.Sonball = GamePicture("balls");
    p.blackpicture = GamePicture("mask");
    p.Oldsonball = Surface(416, 26);
    p.Picture1 = GamePicture("strength-full");
    p.Picture3 = GamePicture("strength-empty");
    p.Picture2 = p.Picture3;
    for (int d = 0; d < 10; ++d)
        p.Num[d] = GamePicture("digit" + std::to_string(d));
    for (int face = 0; face < 2; ++face) {
        const std::string look = face == kFacePressed ? "-pressed" : "-raised";
        p.H[face] = GamePicture("H" + look);
        p.M[face] = GamePicture("M" + look);
        p.L[face] = GamePicture("L" + look);
    }
    p.CUR = GamePicture("cursor");
    p.PicCaption = GamePicture("caption");
    p.PicBorder = GamePicture("border");
    p.UserPicCaption = Surface(640, 48);
    p.UserPicBorder = Surface(70, 10);
}

} // namespace pool
