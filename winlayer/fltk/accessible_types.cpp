// The ATK object types: one for each kind of control, with the interfaces
// it answers, all over the same object functions (accessible_objects.cpp).
#include "accessible_objects.h"

namespace fltkwin {

namespace {

// Adds no class fields; its size is passed as class_size so every type's class holds exactly
// AtkObjectClass.
struct LexAccessibleClass {
    AtkObjectClass parent_class;
};

// AtkObject's class, taken when the base class initializes, so Finalize can chain up for every
// derived type too.
gpointer gParentClass = nullptr;

// A dialog sits on the window layer; any other control, or an object without a window, sits on the
// widget layer.
AtkLayer GetLayer(AtkComponent *component)
{
    HWND window = WindowOf(ATK_OBJECT(component));
    return window && window->kind == ControlKind::Dialog ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

// Frees the name string each instance owns before the parent's finalize releases the rest.
void Finalize(GObject *object)
{
    g_free(Lex(ATK_OBJECT(object))->name);
    G_OBJECT_CLASS(gParentClass)->finalize(object);
}

// Runs once, for the base class; derived classes start as copies of it and keep this finalize.
void ClassInit(gpointer klass, gpointer)
{
    gParentClass = g_type_class_peek_parent(klass);
    InitObject(klass);
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

void InitComponentLayer(gpointer iface, gpointer data)
{
    InitComponent(iface, data);
    static_cast<AtkComponentIface *>(iface)->get_layer = GetLayer;
}

void InitWindow(gpointer, gpointer)
{
    // AtkWindow has no functions: its signals (activate, create...) are what
    // the bridge listens to.
}

// Registered on the first call; every object type derives from it and so answers AtkComponent with
// GetLayer.
GType BaseType()
{
    static GType type = 0;
    if (!type) {
        GTypeInfo info{};
        info.class_size = sizeof(LexAccessibleClass);
        info.class_init = ClassInit;
        info.instance_size = sizeof(LexAccessible);
        type = g_type_register_static(ATK_TYPE_OBJECT, "LexivaneAccessible", &info, GTypeFlags(0));
        GInterfaceInfo component{InitComponentLayer, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
    }
    return type;
}

GType WithInterface(GType type, GType iface, GInterfaceInitFunc init)
{
    GInterfaceInfo implementation{init, nullptr, nullptr};
    g_type_add_interface_static(type, iface, &implementation);
    return type;
}

// Has no class_init of its own: the class inherits the base's functions and adds one interface.
GType DerivedType(const char *name, GType iface, GInterfaceInitFunc init)
{
    GTypeInfo info{};
    info.class_size = sizeof(LexAccessibleClass);
    info.instance_size = sizeof(LexAccessible);
    return WithInterface(g_type_register_static(BaseType(), name, &info, GTypeFlags(0)), iface, init);
}

GType TypeOf(HWND window)
{
    static GType dialog = DerivedType("LexivaneDialogAccessible", ATK_TYPE_WINDOW, InitWindow);
    static GType button = DerivedType("LexivaneButtonAccessible", ATK_TYPE_ACTION, InitAction);
    static GType text = DerivedType("LexivaneTextAccessible", ATK_TYPE_TEXT, InitText);
    // A list answers both selection and table.
    static GType list = WithInterface(DerivedType("LexivaneListAccessible", ATK_TYPE_SELECTION, InitSelection),
                                      ATK_TYPE_TABLE, InitTable);
    switch (window->kind) {
    case ControlKind::Dialog:
        return dialog;
    case ControlKind::Button:
        return button;
    case ControlKind::Edit:
        return text;
    case ControlKind::ListBox:
        return list;
    case ControlKind::Static:
        break;
    }
    // A static control shows as text unless it holds an icon, which gets the base type alone.
    return window->icon == IconKind::NoIcon ? text : BaseType();
}

} // namespace

GType AccessibleTypeFor(HWND window)
{
    return TypeOf(window);
}

GType AccessibleRowType()
{
    return BaseType();
}

} // namespace fltkwin
