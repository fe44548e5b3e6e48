import QtQuick
import QtQuick.Shapes
import Kestrova

// A line icon of the launcher, drawn as a path on a 24-unit grid so it renders the same with
// any installed fonts. `name` is an icon role (search, mic, folder, pdf, ...) or the material
// name of a catalogue tool; unknown names draw the generic tool icon.
Item {
    id: icon
    property string name
    property color color: AppTheme.textBody
    property real lineWidth: 1.8
    implicitWidth: 18
    implicitHeight: 18

    readonly property var shapes: ({
        // search bar, buttons and rows
        search: "M10.5 4a6.5 6.5 0 1 1 0 13a6.5 6.5 0 1 1 0 -13z M15.3 15.3L20 20",
        close: "M6.5 6.5L17.5 17.5 M17.5 6.5L6.5 17.5",
        menu: "M4.5 7H19.5 M4.5 12H19.5 M4.5 17H14",
        mic: "M12 3.5a3 3 0 0 1 3 3v4.5a3 3 0 0 1 -6 0v-4.5a3 3 0 0 1 3 -3z M6 11a6 6 0 0 0 12 0 M12 17v3.5 M9 20.5H15",
        wave: "M4 10.5v3 M8 7.5v9 M12 4.5v15 M16 7.5v9 M20 10.5v3",
        apps: "M4.5 4.5h5.5v5.5h-5.5z M14 4.5h5.5v5.5h-5.5z M4.5 14h5.5v5.5h-5.5z M14 14h5.5v5.5h-5.5z",
        bolt: "M13.5 3L5.5 13.5H11.5L10.5 21L18.5 10.5H12.5z",
        // automation: step kinds and the workflow controls
        mouse: "M12 3.5a5.5 5.5 0 0 1 5.5 5.5v6a5.5 5.5 0 0 1 -11 0v-6a5.5 5.5 0 0 1 5.5 -5.5z M12 3.5v5 M6.5 9.5h11",
        keyboard: "M3 6.5h18v11h-18z M6 9.5h1 M9.5 9.5h1 M13 9.5h1 M16.5 9.5h1 M6 12.5h1 M16.5 12.5h1 M8.5 14.8h7",
        commandKey: "M9 9h6v6h-6z M9 9h-1.8a1.8 1.8 0 1 1 1.8 -1.8z M15 9v-1.8a1.8 1.8 0 1 1 1.8 1.8z M15 15h1.8a1.8 1.8 0 1 1 -1.8 1.8z M9 15v1.8a1.8 1.8 0 1 1 -1.8 -1.8z",
        arrowsVertical: "M12 3.5v17 M8 7.5l4 -4l4 4 M8 16.5l4 4l4 -4",
        arrowsHorizontal: "M3.5 12h17 M7.5 8l-4 4l4 4 M16.5 8l4 4l-4 4",
        hourglass: "M6.5 3.5h11 M6.5 20.5h11 M7.5 3.5c0 5 9 5 9 8.5s-9 3.5 -9 8.5 M16.5 3.5c0 5 -9 5 -9 8.5s9 3.5 9 8.5",
        play: "M8 5.5l10.5 6.5l-10.5 6.5z",
        edit: "M4.5 19.5l1 -4.5l10.5 -10.5l3.5 3.5l-10.5 10.5z M13.5 7l3.5 3.5",
        trash: "M4.5 6.5h15 M9.5 6.5v-2.5h5v2.5 M6.5 6.5l1 13.5h9l1 -13.5 M10 10v6.5 M14 10v6.5",
        dragHandle: "M9 6h0.5 M14.5 6h0.5 M9 12h0.5 M14.5 12h0.5 M9 18h0.5 M14.5 18h0.5",
        back: "M14.5 6L8.5 12L14.5 18",
        record: "M12 6.5a5.5 5.5 0 1 1 0 11a5.5 5.5 0 1 1 0 -11z",
        stop: "M7 7h10v10h-10z",
        chevron: "M9.5 6L15.5 12L9.5 18",
        sparkle: "M12 3.5L13.9 10.1L20.5 12L13.9 13.9L12 20.5L10.1 13.9L3.5 12L10.1 10.1z",
        // settings sections and rows
        tune: "M4 7h10 M18 7h2 M16 5v4 M4 17h4 M12 17h8 M10 15v4",
        psychology: "M9 20.5v-3.5c-2.5 -1 -4 -3.3 -4 -6a7 7 0 0 1 14 0l1.5 3h-1.5v2.5a1.5 1.5 0 0 1 -1.5 1.5h-2v2.5",
        keyboard: "M3.5 6.5h17v11h-17z M7 10h1 M11 10h1 M15 10h1 M7 13.5h10",
        palette: "M12 3.5a8.5 8.5 0 1 0 0 17c1.2 0 1.8 -0.8 1.8 -1.7c0 -1.3 -1 -1.6 -1 -2.6c0 -1 0.8 -1.7 1.8 -1.7h2.2a3.7 3.7 0 0 0 3.7 -3.7c0 -4.2 -3.8 -7.3 -8.5 -7.3z M8 11h0.5 M10.5 7.5h0.5 M15 8h0.5",
        info: "M12 3.5a8.5 8.5 0 1 1 0 17a8.5 8.5 0 1 1 0 -17z M12 11v5.5 M12 7.8v0.4",
        power: "M12 3.5v8 M7 6.5a7 7 0 1 0 10 0",
        key: "M8 10.5a4 4 0 1 1 0 0.1z M11.5 12.5h9 M17.5 12.5v3 M20 12.5v2.5",
        link: "M10 14l4 -4 M8.5 11.5l-2 2a3 3 0 0 0 4.2 4.2l2 -2 M15.5 12.5l2 -2a3 3 0 0 0 -4.2 -4.2l-2 2",
        app: "M3.5 5.5h17v13h-17z M3.5 9h17 M6 7.2h0.5 M8.5 7.2h0.5",
        // file kinds
        folder: "M3.5 7a1.5 1.5 0 0 1 1.5 -1.5h4.2l2 2.2h7.8a1.5 1.5 0 0 1 1.5 1.5v8.8a1.5 1.5 0 0 1 -1.5 1.5h-14a1.5 1.5 0 0 1 -1.5 -1.5z",
        file: "M6.5 3.5h7l4.5 4.5v11a1.5 1.5 0 0 1 -1.5 1.5h-10a1.5 1.5 0 0 1 -1.5 -1.5v-14a1.5 1.5 0 0 1 1.5 -1.5z M13.5 3.5v4.5h4.5",
        pdf: "M6.5 3.5h7l4.5 4.5v11a1.5 1.5 0 0 1 -1.5 1.5h-10a1.5 1.5 0 0 1 -1.5 -1.5v-14a1.5 1.5 0 0 1 1.5 -1.5z M13.5 3.5v4.5h4.5 M8.5 16.5c2 -1.5 3.5 -4.5 3.5 -6.5c0 -1 -1 -1 -1 0c0 2 2.5 5.5 4.5 6c1 0.2 1 -1 0 -1c-2 0 -5 1 -7 1.5z",
        image: "M4.5 4.5h15v15h-15z M4.5 16l4.5 -4.5l3.5 3.5l2.5 -2.5l4.5 4.5 M14.5 8.5a1 1 0 1 1 0 0.1z",
        video: "M3.5 6.5h11v11h-11z M14.5 10.5l6 -3.5v10l-6 -3.5",
        audio: "M9 17.5a2.5 2.5 0 1 1 -5 0a2.5 2.5 0 1 1 5 0z M9 17.5V5.5l10 -2v12 M19 15.5a2.5 2.5 0 1 1 -5 0a2.5 2.5 0 1 1 5 0z",
        zip: "M4.5 3.5h15v17h-15z M12 3.5v2 M12 7.5v2 M12 11.5v2 M10.5 15.5h3v3h-3z",
        terminal: "M3.5 5h17v14h-17z M7 9.5l3 2.5l-3 2.5 M12.5 15h4.5",
        document: "M6.5 3.5h7l4.5 4.5v11a1.5 1.5 0 0 1 -1.5 1.5h-10a1.5 1.5 0 0 1 -1.5 -1.5v-14a1.5 1.5 0 0 1 1.5 -1.5z M13.5 3.5v4.5h4.5 M8.5 12.5h7 M8.5 16h7",
        table: "M4 5h16v14h-16z M4 10h16 M4 14.5h16 M10 10v9",
        slides: "M3.5 4.5h17v11.5h-17z M12 16v3.5 M8.5 19.5h7 M8 12l3 -3l2.5 2l3 -3",
        data: "M8.5 4c-2 0 -2.5 1 -2.5 2.5v3c0 1.5 -1 2.5 -2 2.5c1 0 2 1 2 2.5v3c0 1.5 0.5 2.5 2.5 2.5 M15.5 4c2 0 2.5 1 2.5 2.5v3c0 1.5 1 2.5 2 2.5c-1 0 -2 1 -2 2.5v3c0 1.5 -0.5 2.5 -2.5 2.5",
        code: "M8.5 7L3.5 12L8.5 17 M15.5 7L20.5 12L15.5 17 M13.5 5L10.5 19",
        html: "M12 3.5a8.5 8.5 0 1 1 0 17a8.5 8.5 0 1 1 0 -17z M3.5 12h17 M12 3.5c-4 4.5 -4 12.5 0 17 M12 3.5c4 4.5 4 12.5 0 17",
        // catalogue tools, by their material icon names
        compress: "M12 3.5v6 M9 6.5l3 3l3 -3 M12 20.5v-6 M9 17.5l3 -3l3 3 M4.5 12h15",
        crop: "M7 3.5v13.5h13.5 M3.5 7h13.5v13.5",
        branding_watermark: "M3.5 5h17v14h-17z M12 14.5c-1.5 0 -2.5 -1 -2.5 -2.3c0 -1.5 2.5 -4.2 2.5 -4.2s2.5 2.7 2.5 4.2c0 1.3 -1 2.3 -2.5 2.3z",
        document_scanner: "M3.5 8v-4.5h4.5 M16 3.5h4.5v4.5 M20.5 16v4.5h-4.5 M8 20.5h-4.5v-4.5 M7.5 9h9 M7.5 12h9 M7.5 15h6",
        picture_as_pdf: "M6.5 3.5h7l4.5 4.5v11a1.5 1.5 0 0 1 -1.5 1.5h-10a1.5 1.5 0 0 1 -1.5 -1.5v-14a1.5 1.5 0 0 1 1.5 -1.5z M13.5 3.5v4.5h4.5 M8.5 16.5c2 -1.5 3.5 -4.5 3.5 -6.5c0 -1 -1 -1 -1 0c0 2 2.5 5.5 4.5 6c1 0.2 1 -1 0 -1c-2 0 -5 1 -7 1.5z",
        summarize: "M5.5 3.5h13v17h-13z M8.5 8h7 M8.5 11.5h7 M8.5 15h4",
        table_chart: "M4 5h16v14h-16z M4 10h16 M4 14.5h16 M10 10v9",
        data_object: "M8.5 4c-2 0 -2.5 1 -2.5 2.5v3c0 1.5 -1 2.5 -2 2.5c1 0 2 1 2 2.5v3c0 1.5 0.5 2.5 2.5 2.5 M15.5 4c2 0 2.5 1 2.5 2.5v3c0 1.5 1 2.5 2 2.5c-1 0 -2 1 -2 2.5v3c0 1.5 -0.5 2.5 -2.5 2.5",
        speed: "M4.2 17a8.5 8.5 0 1 1 15.6 0 M12 14l4 -5",
        download: "M12 4v11 M7.5 10.5l4.5 4.5l4.5 -4.5 M5 19.5h14",
        camera_alt: "M3.5 8h4l1.5 -2.5h6l1.5 2.5h4v11h-17z M12 10a3.5 3.5 0 1 1 0 7a3.5 3.5 0 1 1 0 -7z",
        language: "M12 3.5a8.5 8.5 0 1 1 0 17a8.5 8.5 0 1 1 0 -17z M3.5 12h17 M12 3.5c-4 4.5 -4 12.5 0 17 M12 3.5c4 4.5 4 12.5 0 17",
        monitor_heart: "M3.5 5h17v14h-17z M3.5 12h4l1.5 -3l3 6l1.5 -3h7",
        task_alt: "M20 12a8 8 0 1 1 -3 -6.2 M8.5 11.5l3 3l8 -8",
        content_paste: "M8.5 4.5h-2.5v16h12v-16h-2.5 M8.5 3.5h7v3h-7z M9 11h6 M9 14.5h6",
        schedule: "M12 3.5a8.5 8.5 0 1 1 0 17a8.5 8.5 0 1 1 0 -17z M12 7.5v5l3 2",
        edit_note: "M4 7h9 M4 11h6 M4 15h4 M13 19.5l1 -3.5l6 -6l2.5 2.5l-6 6z",
        image_search: "M4.5 6.5h8 M4.5 6.5v13h13v-6 M4.5 16l3.5 -3.5l3 3 M17 3.5a3 3 0 1 1 0 6a3 3 0 1 1 0 -6z M19.2 9.2l1.8 1.8",
        translate: "M4 6h9 M8.5 4v2 M11 6c-1 4 -3.5 7 -7 8.5 M6 9c1 2 3 4 5.5 5 M12.5 20l3.5 -9l3.5 9 M13.7 17h4.6",
        analytics: "M4.5 4.5h15v15h-15z M8.5 16v-4 M12 16v-7 M15.5 16v-2.5",
        workflow: "M4 4.5h6v5h-6z M14 14.5h6v5h-6z M7 9.5v3.5a1.5 1.5 0 0 0 1.5 1.5h5.5",
        pipeline: "M3.5 12h3 M10 12h4 M17.5 12h3 M6.5 9.5h3.5v5h-3.5z M14 9.5h3.5v5h-3.5z",
        skills: "M12 3.5l2.5 5.2l5.5 0.8l-4 3.9l1 5.6l-5 -2.7l-5 2.7l1 -5.6l-4 -3.9l5.5 -0.8z",
        settings: "M12 9a3 3 0 1 1 0 6a3 3 0 1 1 0 -6z M12 3.5v2.5 M12 18v2.5 M3.5 12h2.5 M18 12h2.5 M6 6l1.8 1.8 M16.2 16.2l1.8 1.8 M6 18l1.8 -1.8 M16.2 7.8l1.8 -1.8",
        build: "M14.5 4a4.5 4.5 0 0 0 -4.2 6.1l-6 6a1.6 1.6 0 0 0 2.3 2.3l6 -6a4.5 4.5 0 0 0 6 -5.5l-2.6 2.6l-2.3 -0.5l-0.5 -2.3z"
    })
    // Backend atoms' icons drawn with the nearest shape above.
    readonly property var aliases: ({
        switch_access_shortcut: "image", photo_size_select_large: "image",
        photo_size_select_small: "image", folder_open: "folder", pie_chart_outline: "analytics",
        drive_file_rename_outline: "edit_note", drive_file_move_outline: "folder",
        copy_all: "file", archive_outlined: "zip", unarchive_outlined: "zip",
        text_fields: "document", format_clear: "document", find_replace: "search"
    })
    readonly property string path: {
        const key = aliases[name] !== undefined ? aliases[name] : name
        return shapes[key] !== undefined ? shapes[key] : shapes.build
    }

    // Smooth edges where the scene graph has a GPU; the software renderer antialiases itself.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
    layer.samples: 4
    layer.smooth: true

    Shape {
        readonly property real unit: Math.min(icon.width, icon.height) / 24
        x: (icon.width - 24 * unit) / 2
        y: (icon.height - 24 * unit) / 2
        width: 24
        height: 24
        scale: unit
        transformOrigin: Item.TopLeft
        antialiasing: true
        ShapePath {
            fillColor: "transparent"
            strokeColor: icon.color
            strokeWidth: icon.lineWidth
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon.path }
        }
    }
}
