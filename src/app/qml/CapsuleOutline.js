.pragma library

// SVG path of a rectangle w × h with its own top and bottom corner radii, inset by `d`: the
// outline of the capsule's pill and card while their corners morph.
function path(width, height, d, rt, rb) {
    const w = width - 2 * d, h = height - 2 * d
    const t = Math.max(0, rt - d), b = Math.max(0, rb - d)
    return "M " + (d + t) + " " + d
         + " L " + (d + w - t) + " " + d
         + " A " + t + " " + t + " 0 0 1 " + (d + w) + " " + (d + t)
         + " L " + (d + w) + " " + (d + h - b)
         + " A " + b + " " + b + " 0 0 1 " + (d + w - b) + " " + (d + h)
         + " L " + (d + b) + " " + (d + h)
         + " A " + b + " " + b + " 0 0 1 " + d + " " + (d + h - b)
         + " L " + d + " " + (d + t)
         + " A " + t + " " + t + " 0 0 1 " + (d + t) + " " + d + " Z"
}
