#include "ui/elements/element_id.h"

namespace varnok::ui {

const char* GetKindName(std::uint32_t idWord) {
    switch (IdWordKind(idWord)) {
        case 2:
            return "Object";
        case 3:
            return "Camera";
        case 4:
            return "Light";
        case 5:
            return "Menu";
        case 8:
            return "Texture";
        case 12:
            return "Text";
        case 17:
            return "Particle Emitter";
        case 18:
            return "Ambient Light";
        case 19:
            return "Point Light";
        case 20:
            return "Sun Light";
        case 21:
            return "Spot Light";
        case 22:
            return "Specular Light";
        case 23:
            return "Event - [Move To]";
        case 24:
            return "Event - [Set Position]";
        case 25:
            return "Event - [Scale To]";
        case 26:
            return "Event - [Rotate To]";
        case 27:
            return "Event - [Set Rotation]";
        case 28:
            return "Event - [Animate Colour]";
        case 29:
            return "Event - [Set Colour]";
        case 30:
            return "Event - [Set Scale]";
        case 31:
            return "Event - [Set Parent Item]";
        case 32:
            return "Event - [Set The Bitmap]";
        case 33:
            return "Event - [Goto Time]";
        case 34:
            return "Event - [Stop Time / Pause]";
        case 35:
            return "Event - [Set the Text]";
        case 36:
            return "Event - [Logical No Operation - Do Nothing]";
        case 37:
            return "Event - [Logical Send Message]";
        case 38:
            return "Event - [Logical Set Time]";
        case 39:
            return "Event - [Add Delta Pos]";
        case 40:
            return "Event - [Add Delta Angle]";
        case 41:
            return "Event - [Set Render Layer]";
        case 44:
            return "FlowChart - [Box]";
        case 45:
            return "FlowChart - [If]";
        case 46:
            return "FlowChart - [Plug]";
        case 47:
            return "Mess - Immediate Children";
        case 48:
            return "Mess - All Children";
        case 49:
            return "Mess - Parent";
        case 50:
            return "Mess - All Parents";
        case 51:
            return "User";
        case 52:
            return "Event - [Exit Menu]";
        case 53:
            return "Event - [Set Focus]";
        case 54:
            return "Event - [Data Index]";
        case 55:
            return "Event - [Set Child Item]";
        case 58:
            return "Event - [Activate]";
        case 59:
            return "Grouping";
        case 60:
            return "Data Table";
        case 61:
            return "Question";
        case 62:
            return "FlowChart - [Start]";
        case 63:
            return "Event - [Commit Data Store]";
        case 64:
            return "Event - [Set Character]";
        case 65:
            return "Event - [Navigate Backwards]";
        case 66:
            return "FlowChart - [Exception]";
        case 67:
            return "Event - [Exit Exception Menu]";
        case 69:
            return "Event - [Animate Single Colour]";
        case 70:
            return "Event - [Set Single Colour]";
        case 71:
            return "Event - [Register UI Component]";
        case 72:
            return "Character";
        case 73:
            return "Animation";
        case 74:
            return "Custom3D";
        case 75:
            return "Event - [Play Sound]";
        case 76:
            return "Event - [Stream Sound]";
        case 77:
            return "Event - [Stop All Sounds]";
        case 78:
            return "Sound";
        case 79:
            return "Background";
        case 83:
            return "ListView";
        case 84:
            return "PC Page";
        case 85:
            return "Spread Sheet";
        case 86:
            return "Selection Box";
        case 87:
            return "Tab List";
        case 88:
            return "Scaler";
        case 89:
            return "Poly";
        case 90:
            return "Tree Menu";
        case 91:
            return "TickBox";
        case 92:
            return "Button";
        case 93:
            return "Box";
        default:
            return "Unknown";
    }
}

}  // namespace varnok::ui
