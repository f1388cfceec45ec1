pragma Singleton
import QtQml

// Our own drawings of the symbols the views name, on a 24 by 24 grid: an even-odd filled path
// and a round-capped stroked path, either of which may be empty.
QtObject {
    // {fill, stroke, strokeWidth}; empty for a name the table does not hold.
    function shape(name) {
        return table[name] ?? ({})
    }

    readonly property var table: ({
        "lock.fill": {
            fill: "M5.5 10.5h13a1.5 1.5 0 0 1 1.5 1.5v8.5a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 20.5V12" +
                  "a1.5 1.5 0 0 1 1.5-1.5z",
            stroke: "M8 10.5V7.5a4 4 0 0 1 8 0v3",
            strokeWidth: 2.2
        },
        "lock.shield.fill": {
            fill: "M12 1.8l8.5 3.2v6.2c0 5.4-3.6 9.8-8.5 11.2C7.1 21 3.5 16.6 3.5 11.2V5zM8.8 11h6.4" +
                  "a0.6 0.6 0 0 1 .6.6v4.8a0.6 0.6 0 0 1-.6.6H8.8a0.6 0.6 0 0 1-.6-.6v-4.8" +
                  "a0.6 0.6 0 0 1 .6-.6zM10 11V9.4a2 2 0 0 1 4 0V11h-1.3V9.4a0.7 0.7 0 0 0-1.4 0V11z"
        },
        "key.fill": {
            fill: "M7.5 4a5.5 5.5 0 1 1 0 11a5.5 5.5 0 0 1 0-11zM6.3 7.3a1.7 1.7 0 1 0 0 3.4a1.7 1.7 0 0 0 0-3.4z",
            stroke: "M12.5 9.5H20.5M18.5 9.5v3.5M15.5 9.5v2.5",
            strokeWidth: 2.4
        },
        "magnifyingglass": {
            stroke: "M10.5 4a6.5 6.5 0 1 1 0 13a6.5 6.5 0 0 1 0-13zM15.4 15.4L20.5 20.5",
            strokeWidth: 2.2
        },
        "xmark.circle.fill": {
            fill: "M12 2a10 10 0 1 1 0 20a10 10 0 0 1 0-20zM8.4 7L12 10.6L15.6 7L17 8.4L13.4 12L17 15.6" +
                  "L15.6 17L12 13.4L8.4 17L7 15.6L10.6 12L7 8.4z"
        },
        "plus": {
            stroke: "M12 4.5v15M4.5 12h15",
            strokeWidth: 2.8
        },
        "pin": {
            stroke: "M9 3.5h6M10 3.5l-.6 6.2L6.5 13.5h11l-2.9-3.8L14 3.5M12 13.5V21",
            strokeWidth: 1.8
        },
        "pin.fill": {
            fill: "M9 3h6v1.2h-1l.6 5.3l3.4 4.3H6l3.4-4.3l.6-5.3H9z",
            stroke: "M12 13.5V21",
            strokeWidth: 1.8
        },
        "checkmark": {
            stroke: "M5 12.5l4.5 4.5L19 7",
            strokeWidth: 2.8
        },
        "chevron.right": {
            stroke: "M9 5l7 7l-7 7",
            strokeWidth: 2.6
        },
        "arrow.clockwise": {
            fill: "M20.5 3.5v6.5h-6.5z",
            stroke: "M19 13a7 7 0 1 1-2.3-6.2",
            strokeWidth: 2.3
        },
        "touchid": {
            stroke: "M5 9.5a7.5 7.5 0 0 1 14 0M4.5 14.5c.6-1.2.8-2.6.8-4.2M19.2 12.5c0 2.2-.3 4.3-1 6.2" +
                    "M8.3 19.8c.9-2 1.2-4.4 1.2-7.3a2.5 2.5 0 0 1 5 0c0 3-.4 5.7-1.3 8M12 12.5" +
                    "c0 3.2-.5 6-1.6 8.5M7 6.2a5.5 5.5 0 0 1 10 1.2",
            strokeWidth: 1.5
        },
        "xmark": {
            stroke: "M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5",
            strokeWidth: 3
        },
        "camera": {
            fill: "M3 8.5a2 2 0 0 1 2-2h2.3l1.4-2h6.6l1.4 2H19a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2" +
                  "zM12 8.8a4.2 4.2 0 1 0 0 8.4a4.2 4.2 0 0 0 0-8.4zM12 10.6a2.4 2.4 0 1 1 0 4.8" +
                  "a2.4 2.4 0 0 1 0-4.8z"
        },
        "photo": {
            fill: "M15.5 7.2a1.6 1.6 0 1 1 0 3.2a1.6 1.6 0 0 1 0-3.2z",
            stroke: "M5.5 4.5h13a1.5 1.5 0 0 1 1.5 1.5v12a1.5 1.5 0 0 1-1.5 1.5h-13A1.5 1.5 0 0 1 4 18V6" +
                    "a1.5 1.5 0 0 1 1.5-1.5zM4 16l5-5l4.5 4.5l2.5-2.5l4 4",
            strokeWidth: 2
        },
        "link": {
            stroke: "M10.2 13.8a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1.3 1.3M13.8 10.2a4 4 0 0 0-5.7 0l-3 3" +
                    "a4 4 0 0 0 5.7 5.7l1.3-1.3",
            strokeWidth: 2.4
        },
        "doc.text": {
            stroke: "M7 3.5h7l4.5 4.5v11a1.5 1.5 0 0 1-1.5 1.5H7a1.5 1.5 0 0 1-1.5-1.5V5A1.5 1.5 0 0 1 7 3.5z" +
                    "M14 3.5V8h4.5M8.5 12.5h7M8.5 16h5",
            strokeWidth: 1.8
        },
        "square.and.pencil": {
            stroke: "M11 4.5H6A1.5 1.5 0 0 0 4.5 6v12A1.5 1.5 0 0 0 6 19.5h12a1.5 1.5 0 0 0 1.5-1.5v-5M17.3 3.7" +
                    "l3 3l-8.2 8.2l-3.9.9l.9-3.9z",
            strokeWidth: 2
        },
        "exclamationmark.triangle.fill": {
            fill: "M10.7 3.3a1.5 1.5 0 0 1 2.6 0l8.6 15a1.5 1.5 0 0 1-1.3 2.2H3.4a1.5 1.5 0 0 1-1.3-2.2z" +
                  "M10.9 8.5h2.2l-.35 6.5h-1.5zM12 16.2a1.25 1.25 0 1 1 0 2.5a1.25 1.25 0 0 1 0-2.5z"
        },
        "info.circle.fill": {
            fill: "M12 2a10 10 0 1 1 0 20a10 10 0 0 1 0-20zM10.9 10.2h2.2v7.3h-2.2zM12 5.8" +
                  "a1.35 1.35 0 1 1 0 2.7a1.35 1.35 0 0 1 0-2.7z"
        },
        "photo.on.rectangle.angled": {
            fill: "M12.8 10.4a1.3 1.3 0 1 1 0 2.6a1.3 1.3 0 0 1 0-2.6z",
            stroke: "M7 5.6l10.8-2.3a1 1 0 0 1 1.2.8l2.3 11a1 1 0 0 1-.8 1.2l-1.5.3M4 8h12a1 1 0 0 1 1 1v10" +
                    "a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V9a1 1 0 0 1 1-1zM3 17.5l4-4l3.5 3.5l2.5-2.5l4 4",
            strokeWidth: 1.3
        },
        "video.slash": {
            stroke: "M4.5 7h9a1.5 1.5 0 0 1 1.5 1.5v7a1.5 1.5 0 0 1-1.5 1.5h-9A1.5 1.5 0 0 1 3 15.5v-7" +
                    "A1.5 1.5 0 0 1 4.5 7zM15 10.8l5.5-3.3v9l-5.5-3.3M3.5 3.5l17 17",
            strokeWidth: 1.8
        }
    })
}
