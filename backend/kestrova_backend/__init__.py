"""Reference agent backend for Kestrova (青梭): JSON-RPC over loopback TCP plus tool pages over HTTP."""

VERSION = "0.1.0"
