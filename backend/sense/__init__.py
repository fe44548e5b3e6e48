"""Sense service of the Kestrova backend (health only for now)."""
