"""Streamed replies: chat.send with "stream": true forwards the model's server-sent events as
ai.stream notifications of its request id, before the response; an endpoint that does not
stream gives one final part."""

import unittest

from tests.support import BackendProcess, FakeModelServer

PIECES = ["# 标题\n\n", "第一段", "，还有", "第二句。\n\n", "- 一\n- 二\n"]


class StreamingTest(unittest.TestCase):
    def start(self, model):
        self.model = model
        self.backend = BackendProcess(env={"KESTROVA_AI_BASE_URL": model.url,
                                           "KESTROVA_AI_MODEL": "fake-model-1"}).start()
        self.client = self.backend.client()
        self.addCleanup(self.model.close)
        self.addCleanup(self.backend.cleanup)
        self.addCleanup(self.client.close)

    def streamed(self, request_id):
        return [p for m, p in self.client.notifications
                if m == "ai.stream" and p["request_id"] == request_id]

    def test_server_sent_events_become_ai_stream_parts_in_order(self):
        self.start(FakeModelServer(pieces=PIECES))
        rid = self.client.request("chat.send", {"message": "写点什么", "history": [],
                                                "stream": True, "request_id": "turn-1"})
        r = self.client.wait(rid)
        self.assertIs(r["ok"], True)
        self.assertEqual(r["reply"], "".join(PIECES))
        self.assertIs(self.model.requests[-1]["body"]["stream"], True)
        parts = self.streamed("turn-1")
        self.assertEqual([p["delta"] for p in parts], PIECES + [""])
        self.assertEqual([p["done"] for p in parts], [False] * len(PIECES) + [True])
        # Every part arrives before the response that carries the whole reply.
        kinds = [e for e in self.client.events if e[0] == "response" or e[1] == "ai.stream"]
        self.assertEqual(kinds[-1], ("response", rid))

    def test_an_endpoint_without_streaming_gives_one_final_part(self):
        self.start(FakeModelServer(reply="整段回答"))
        r = self.client.call("chat.send", {"message": "问", "history": [], "stream": True,
                                           "request_id": "turn-2"})
        self.assertEqual(r["reply"], "整段回答")
        self.assertEqual([(p["delta"], p["done"]) for p in self.streamed("turn-2")],
                         [("整段回答", False), ("", True)])

    def test_without_stream_nothing_is_streamed_and_the_model_is_not_asked_to(self):
        self.start(FakeModelServer(pieces=PIECES, reply="整段"))
        r = self.client.call("chat.send", {"message": "问", "history": []})
        self.assertEqual(r["reply"], "整段")
        self.assertIs(self.model.requests[-1]["body"]["stream"], False)
        self.assertFalse([m for m, _ in self.client.notifications if m == "ai.stream"])

    def test_a_bad_request_id_is_refused(self):
        self.start(FakeModelServer(pieces=PIECES))
        for bad in ("", 7, "x" * 129):
            with self.subTest(request_id=bad):
                r = self.client.call("chat.send", {"message": "问", "stream": True, "request_id": bad})
                self.assertIs(r["ok"], False)
        self.assertEqual(self.model.requests, [])
